#pragma once
// The two printed reports as the exact bytes the printer receives, and the
// texts shown on the status line while they print. Nothing here touches a
// device, so every byte can be checked in memory.

#include <string>

#include "model/program.h"

namespace mkt {

// True while there is no class worth printing: never saved or loaded, and no
// name typed since start-up or New File.
bool NothingToPrint(const Program& program);

// "Printing Class List to " / "Printing Grades to " + the first 5 characters
// of the printer device name.
std::string ClassListStatusText(const Program& program);
std::string GradesStatusText(const Program& program);

// The class list: one underlined line per named row, dated with today's date.
std::string ClassListReport(const Program& program);

// The grades report in condensed type: one printer page per grade page whose
// page flag is set. Ends with GradesReportEnd.
std::string GradesReport(const Program& program);
// The last bytes of the grades report: back to normal type, then CR LF.
std::string GradesReportEnd(const Program& program);

}  // namespace mkt
