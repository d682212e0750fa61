#pragma once
// The two printed reports as the exact bytes the printer receives, and the
// texts shown on the status line while they print. Nothing here touches a
// device, so every byte can be checked in memory.

#include <string>
#include <vector>

#include "config/settings.h"
#include "devices/printer_device.h"
#include "filing/open_class.h"

namespace mkt {

// True while there is no class worth printing: never saved or loaded, and no
// name typed since start-up or New File.
bool NothingToPrint(const OpenClass& openClass);

// The end of a report line: LF for a printer, which moves down a line on it;
// CR LF for the plain-text type.
std::string ReportLineEnd(const Settings& settings);
// A report as it goes out: code page 437 for a printer, UTF-8 for the
// plain-text type (line ends and form feeds as they are).
std::string FinishedReport(const Settings& settings, const std::string& report);

// "Printing Class List to " / "Printing Grades to " + the first 5 characters
// of the printer device name.
std::string ClassListStatusText(const Settings& settings);
std::string GradesStatusText(const Settings& settings);

// A report file's name without its extension or a "-2": the class, its
// period, the report and today's date, given as mm-dd-yyyy
// ("ALG1-P1-grades-2026-12-21").
std::string ReportFileStem(const OpenClass& openClass, const std::string& today,
                           const std::string& report);
// ".txt" for the plain-text printer type, ".prn" for the printers' bytes.
std::string ReportFileExtension(const Settings& settings);

// The status line after a report went to the print queue or into a file: the
// queue that took it, with its state (stopped, or a driver that may not read
// the printer type's codes when they went raw), or the file's path, shortened
// from the left to the status line's 38 characters.
std::string SentStatusText(PortKind port, const std::string& destination,
                           const PrintQueueState& state = {}, bool raw = false);

// The print queue's options for a plain-text report: the grades report's
// 116 characters on one line (condensed, as the printers print it) and a full
// class's page of either report on one sheet, and a student report's sheet on
// one sheet.
std::vector<std::string> PlainTextQueueOptions(const std::string& report);

// The class list: one underlined line per named row, dated with today's date
// (mm-dd-yyyy).
std::string ClassListReport(const OpenClass& openClass, const Settings& settings,
                            const std::string& today);

// With the plain-text printer type both reports end their lines with CR LF,
// give each underline a line of its own and are written in UTF-8.

// The grades report in condensed type: one printer page per grade page whose
// page flag is set. Ends with GradesReportEnd.
std::string GradesReport(const OpenClass& openClass, const Settings& settings,
                         const std::string& today);
// The last bytes of the grades report: back to normal type, then CR LF. In
// plain text the CR LF goes only where no page ended just before, so no blank
// sheet follows the last page.
std::string GradesReportEnd(const OpenClass& openClass, const Settings& settings);

}  // namespace mkt
