#pragma once
// The machine's settings: the display type and printer of the settings file,
// the report's control bytes, the start folder, the calendar tables, and the
// devices each printer port writes to.

#include <string>

#include "devices/printer_device.h"
#include "model/calendar_tables.h"
#include "ui/color_scheme.h"

namespace mkt {

struct Settings {
  DisplayType displayType = kMonochrome;
  std::string printerDevice;  // "LPT1:BIN" .. "LPT3:BIN", "COM2", "COM3", "LP", "FILE" or empty
  std::string printerInit;
  std::string condensedOn;
  std::string condensedOff;
  bool plainText = false;  // the plain-text printer type: CR LF lines, no overprinting
  std::string cr = "\r";
  std::string lf = "\n";
  std::string ff = "\f";
  std::string reportMargin = "        ";
  std::string startFolder;  // absolute path of the folder the program started in
  CalendarTables calendar;

  PrinterDeviceTable printerDevices = DefaultPrinterDevices();  // where each port's bytes go
};

}  // namespace mkt
