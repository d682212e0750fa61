#pragma once
// The printer port and printer type: which device the reports open and which
// control bytes switch the printer into the wanted mode. Both are kept in the
// settings file (field 2 the port entry, field 3 "0" and the printer entry).

#include <array>
#include <string>

#include "model/program.h"

namespace mkt {

inline constexpr int kPorts = 5;
inline constexpr int kPrinterTypes = 7;

// Device names of port entries 1 to 5 (slot 0 empty).
const std::array<std::string, kPorts + 1>& PortDeviceNames();

struct PrinterControl {
  std::string init;          // sent at the start of every report
  std::string condensedOn;   // sent by the grades report after init
  std::string condensedOff;  // sent by the grades report at its end
};
// Control strings of printer entries 1 to 7 (slot 0 all empty).
const std::array<PrinterControl, kPrinterTypes + 1>& PrinterControlTable();

// The device name for a field 2 value: "1" to "3" are "LPT1:BIN" to
// "LPT3:BIN", "4" "COM2", "5" "COM3"; anything else names no device (empty).
std::string DeviceForPortSetting(const std::string& fieldValue);

// Port entry 1 to 5: sets the device name and writes field 2. Other entries
// change nothing.
void SetPrinterPort(Program& program, int entry);
// Printer entry 1 to 7: sets the three control strings and writes field 3.
// Other entries (0 included) change nothing and write nothing.
void SetPrinterType(Program& program, int entry);

// The Print menu's "Printer Port" and "Printer Type" items: a pop-up menu at
// column 30, row 8; Esc changes nothing.
void ChoosePrinterPort(Program& program);
void ChoosePrinterType(Program& program);

}  // namespace mkt
