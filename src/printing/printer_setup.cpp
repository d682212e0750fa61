/*
 * Turns a menu entry or a settings-file field into the device name and control strings that
 * reports read from Settings. Entries count from 1 and slot 0 of both tables is empty, so an entry
 * number is used directly as an index. The setters change Settings first and then write the field
 * in the form the lookup functions read.
 */
#include "printing/printer_setup.h"

#include "config/settings_file.h"
#include "numbers/number_text.h"
#include "ui/popup_menu.h"

namespace mkt {

// The menus, the device table and the control table count the same entries.
static_assert(std::tuple_size_v<decltype(PrinterDeviceTable::port)> == kPorts + 1);

const std::array<std::string, kPorts + 1>& PortDeviceNames() {
  static const std::array<std::string, kPorts + 1> names = [] {
    const PrinterDeviceTable devices = DefaultPrinterDevices();
    std::array<std::string, kPorts + 1> built;
    for (std::size_t entry = 1; entry < built.size(); ++entry) {
      built[entry] = devices.port[entry].deviceName;
    }
    return built;
  }();
  return names;
}

// The Canon string holds zero bytes, so its length of 9 is given; without it the string would end
// after four bytes. The plain-text entry must stay at index kPlainTextType, which the print code
// uses.
const std::array<PrinterControl, kPrinterTypes + 1>& PrinterControlTable() {
  static const std::array<PrinterControl, kPrinterTypes + 1> table{{
      {"", "", ""},
      {"", "\x0F", "\x12"},                                             // IBM Compatible
      {"\x1B\x40", "\x0F", "\x12"},                                     // EPSON FX
      {"\x1B&l0L\x1B&l67F\x1B&l1E", "\x1B(s17H", "\x1B(s10H"},          // HP LaserJet/DeskJet
      {"", "\x1BQ", "\x1BN"},                                           // C. Itoh 8510
      {std::string("\x1B[K\x04\x00$\x04\x00\x00", 9), "\x0F", "\x12"},  // Canon BJ-10E
      {"\x1B\x12", "\x1D", "\x1E"},                                     // Okidata ML192
      {"", "\x1B[", "\x1B]"},                                           // Toshiba 321
      {"", "", "", true},                                               // plain text
  }};
  return table;
}

std::string DeviceForPortSetting(const std::string& fieldValue) {
  // Exactly one digit from 1 to 7 counts: "4" gives slot 4, while "04", "8" and an empty field
  // give no device.
  if (fieldValue.size() != 1 || fieldValue[0] < '1' || fieldValue[0] > '0' + kPorts) return {};
  return PortDeviceNames()[static_cast<std::size_t>(fieldValue[0] - '0')];
}

// The result can lie outside 1 to 8, so check it before indexing PrinterControlTable;
// SetPrinterType does so itself.
int PrinterTypeForSetting(const std::string& fieldValue) {
  // Two characters hold no more than 99, so the value always fits.
  return static_cast<int>(RoundHalfEven(CellValue(fieldValue)));
}

void SetPrinterPort(ScreenContext& screen, Settings& settings, int entry) {
  if (entry < 1 || entry > kPorts) return;
  settings.printerDevice = PortDeviceNames()[static_cast<std::size_t>(entry)];
  WriteConfigField(screen, settings, ConfigField::kPrinterPort,
                   std::string(1, static_cast<char>('0' + entry)));
}

void SetPrinterType(ScreenContext& screen, Settings& settings, int entry) {
  if (entry < 1 || entry > kPrinterTypes) return;
  const PrinterControl& control = PrinterControlTable()[static_cast<std::size_t>(entry)];
  // All four fields change together: going from entry 8 to 3 must also clear plainText.
  // PlainTextForDriver swaps and restores the same four, so a new field belongs there too.
  settings.printerInit = control.init;
  settings.condensedOn = control.condensedOn;
  settings.condensedOff = control.condensedOff;
  settings.plainText = control.plainText;
  // Entry 3 is written as "03". The braces matter: parentheses would ask for 48 copies of the
  // digit.
  WriteConfigField(screen, settings, ConfigField::kPrinterType,
                   std::string{'0', static_cast<char>('0' + entry)});
}

// A menu result that is no entry is dropped by the range check in SetPrinterPort.
void ChoosePrinterPort(ScreenContext& screen, Settings& settings) {
  int entry = PopupMenu(screen.console, 30, 8, kPortLabels, "Select Port", screen.colors);
  SetPrinterPort(screen, settings, entry);
}

void ChoosePrinterType(ScreenContext& screen, Settings& settings) {
  int entry = PopupMenu(screen.console, 30, 8, kPrinterTypeLabels, "Select Printer", screen.colors);
  SetPrinterType(screen, settings, entry);
}

}  // namespace mkt
