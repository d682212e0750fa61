#pragma once
// The printer port and printer type: which device the reports open and which
// control bytes switch the printer into the wanted mode. Both are kept in the
// settings file (field 2 the port entry, field 3 "0" and the printer entry).

#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "ui/screen_context.h"

namespace mkt {

inline constexpr int kPorts = 7;         // LPT1 to LPT3, COM2, COM3, system printer, file
inline constexpr int kPrinterTypes = 8;  // seven printer families, then plain text
inline constexpr int kPlainTextType = 8;

// The lines of the Select Port and Select Printer menus, port entry 1 and
// printer entry 1 first.
inline constexpr std::array<std::string_view, kPorts> kPortLabels{
    "     LPT1:     ", "     LPT2:     ", "     LPT3:     ", "     COM2:     ",
    "     COM3:     ", "  Print queue  ", "     File      "};
inline constexpr std::array<std::string_view, kPrinterTypes> kPrinterTypeLabels{
    " IBM Compatible      ", " EPSON FX Compatible ", " HP LaserJet/DeskJet ",
    " C. Itoh 8510        ", " Canon BJ-10E        ", " Okidata ML192       ",
    " Toshiba 321         ", " Plain text          "};

// Device names of port entries 1 to 7 (slot 0 empty), as the device table
// names them.
const std::array<std::string, kPorts + 1>& PortDeviceNames();

struct PrinterControl {
  std::string init;          // sent at the start of every report
  std::string condensedOn;   // sent by the grades report after init
  std::string condensedOff;  // sent by the grades report at its end
  bool plainText = false;    // lines end CR LF and underlines get lines of their own
};
// Control strings of printer entries 1 to 8 (slot 0 all empty).
const std::array<PrinterControl, kPrinterTypes + 1>& PrinterControlTable();

// The device name for a field 2 value: "1" to "3" are "LPT1:BIN" to
// "LPT3:BIN", "4" "COM2", "5" "COM3", "6" the system printer, "7" a report
// file; anything else names no device (empty).
std::string DeviceForPortSetting(const std::string& fieldValue);

// The printer entry a field 3 value stands for: its numeric value, rounded to
// the nearest whole number ("01" is 1, the bytes F0 03 read " 3" and give 3).
int PrinterTypeForSetting(const std::string& fieldValue);

// Port entry 1 to 7: sets the device name and writes field 2. Other entries
// change nothing.
void SetPrinterPort(ScreenContext& screen, Settings& settings, int entry);
// Printer entry 1 to 8: sets the three control strings and the plain-text
// form, and writes field 3. Other entries (0 included) change nothing and
// write nothing.
void SetPrinterType(ScreenContext& screen, Settings& settings, int entry);

// The Print menu's "Printer Port" and "Printer Type" items: a pop-up menu at
// column 30, row 8; Esc changes nothing.
void ChoosePrinterPort(ScreenContext& screen, Settings& settings);
void ChoosePrinterType(ScreenContext& screen, Settings& settings);

}  // namespace mkt
