#include "printing/reports.h"

#include "codepage/cp437.h"
#include "fileaccess/files.h"
#include "model/field_lengths.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "numbers/number_text.h"

namespace mkt {
namespace {

// A name in the reports: its longest, then a blank.
constexpr int kReportNameWidth = kNameLength + 1;
constexpr int kAverageWidth = 5;
constexpr int kGradeWidth = 4;
constexpr int kClassListWidth = 43;
constexpr int kGradesWidth = 108;
constexpr std::size_t kStatusTextWidth = 38;

// Left-aligned in the width: padded with blanks or cut.
std::string Field(const std::string& text, int width) {
  std::string field = text.substr(0, static_cast<std::size_t>(width));
  field.resize(static_cast<std::size_t>(width), ' ');
  return field;
}

// Row 1..40 right-aligned in two characters.
std::string RowNumberText(int row) {
  std::string text = std::to_string(row);
  return text.size() < 2 ? " " + text : text;
}

std::string Rule(const Settings& settings, int width) {
  return settings.reportMargin + std::string(static_cast<std::size_t>(width), '_') +
         ReportLineEnd(settings);
}

// The text, a carriage return only, then underscores printed over it. Where
// nothing prints over, the underscores go on a line of their own.
std::string UnderlinedLine(const Settings& settings, const std::string& text, int underlineWidth) {
  return settings.reportMargin + text +
         (settings.plainText ? ReportLineEnd(settings) : settings.cr) +
         Rule(settings, underlineWidth);
}

// Code page 437 letters as UTF-8, which a text file and the print queue's
// text filter expect; line ends and form feeds stay as they are.
std::string PlainTextForm(const std::string& report) {
  std::string text;
  for (char byte : report) {
    text += static_cast<unsigned char>(byte) < 0x80 ? std::string(1, byte)
                                                    : Cp437ToUtf8(std::string(1, byte));
  }
  return text;
}

// What the status line can show of a name the system gave: its printable
// ASCII, anything else as "?".
std::string ScreenSafe(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

// The label and the path where both fit the status line; else the path
// alone, its start given up for "..." where it must be, so the file's name
// and the end of its folder stay.
std::string FromTheLeft(const std::string& label, const std::string& path) {
  if (label.size() + path.size() <= kStatusTextWidth) return label + path;
  if (path.size() <= kStatusTextWidth) return path;
  return "..." + path.substr(path.size() - (kStatusTextWidth - 3));
}

// The name cut to width with "..." at its end.
std::string FromTheRight(const std::string& name, std::size_t width) {
  if (name.size() <= width) return name;
  return name.substr(0, width - 3) + "...";
}

std::string EmptyLine(const Settings& settings) {
  return settings.cr + settings.lf;
}

std::string NameFields(const Gradebook& book, int row) {
  return Field(book.LastName(row), kReportNameWidth) + ", " +
         Field(book.FirstName(row), kReportNameWidth);
}

std::string ReportHead(const OpenClass& openClass, const Settings& settings,
                       const std::string& today, const std::string& title) {
  return settings.reportMargin + title + today + ReportLineEnd(settings) + settings.reportMargin +
         "Filename: " + openClass.currentFileName + ReportLineEnd(settings) + EmptyLine(settings) +
         EmptyLine(settings);
}

std::string GradesStudentLine(const Gradebook& book, int page, int row) {
  std::string average = ReportNumberText(book.studentAverage[row]);
  if (book.GradeDisplay() == kDisplayLetter) average = LetterForGrade(average);
  if (book.Withdrawn(row)) average = kWithdrawnText;
  std::string line = "| " + RowNumberText(row) + ".  " + NameFields(book, row) + " | " +
                     Field(average, kAverageWidth) + " | ";
  for (int column = 1; column <= kColumns; ++column) {
    const std::string shown = ShownGrade(book.Grade(page, row, column),
                                         book.Excused(page, row, column), book.GradeDisplay());
    line += Field(shown, kGradeWidth) + " | ";
  }
  return line;
}

}  // namespace

// A printer moves down a line on LF alone; a text file wants CR LF.
std::string ReportLineEnd(const Settings& settings) {
  return settings.plainText ? settings.cr + settings.lf : settings.lf;
}

std::string FinishedReport(const Settings& settings, const std::string& report) {
  return settings.plainText ? PlainTextForm(report) : report;
}

bool NothingToPrint(const OpenClass& openClass) {
  return openClass.currentFileName.empty() && !openClass.rosterChanged;
}

std::string ClassListStatusText(const Settings& settings) {
  return "Printing Class List to " + settings.printerDevice.substr(0, 5);
}

std::string GradesStatusText(const Settings& settings) {
  return "Printing Grades to " + settings.printerDevice.substr(0, 5);
}

std::string ReportFileStem(const OpenClass& openClass, const std::string& today,
                           const std::string& report) {
  std::string name = "new-class";
  const std::string& path = openClass.currentFileName;
  if (!path.empty()) {
    name = BaseNameOf(path);
    // "ALG1.GP1" is class ALG1 of period 1.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
      const std::string extension = name.substr(dot + 1);
      name.resize(dot);
      if (extension.size() > 2) name += "-P" + extension.substr(2);
    }
  }
  std::string date = today;
  if (date.size() == 10) date = date.substr(6, 4) + "-" + date.substr(0, 5);
  return name + "-" + report + "-" + date;
}

std::string ReportFileExtension(const Settings& settings) {
  // The seven printer types put their control bytes into the file, as a printer would get them.
  return settings.plainText ? ".txt" : ".prn";
}

std::string SentStatusText(PortKind port, const std::string& destination,
                           const PrintQueueState& state, bool raw) {
  const std::string name = ScreenSafe(destination);
  if (port != kPortPrintQueue) return FromTheLeft("Saved in ", name);
  if (state.stopped) {
    std::string queued = "Queued on " + name + " (the printer is stopped)";
    if (queued.size() <= kStatusTextWidth) return queued;
    const std::string end = " (stopped)";
    return "Queued on " + FromTheRight(name, kStatusTextWidth - 10 - end.size()) + end;
  }
  if (raw && state.hasDriver) return "Queue may not read codes: Plain text";
  return destination.empty() ? "Sent to the default printer" : "Sent to printer " + name;
}

std::vector<std::string> PlainTextQueueOptions(const std::string& report) {
  // 88 lines make a full class's first page; at 10 lines an inch they fit a
  // Letter or A4 sheet within any printer's margins.
  if (report == "grades") return {"cpi=17", "lpi=10"};
  // A student's sheet of 60 lines in type a parent reads easily: 7.5 inches.
  if (report == "students") return {"lpi=8"};
  return {"lpi=10"};
}

std::string ClassListReport(const OpenClass& openClass, const Settings& settings,
                            const std::string& today) {
  std::string report = settings.printerInit + ReportLineEnd(settings);
  report += ReportHead(openClass, settings, today, "Class List        ");
  report += Rule(settings, kClassListWidth);
  for (int row = 1; row <= kRows; ++row) {
    if (!openClass.book.RowInUse(row)) continue;
    report += UnderlinedLine(
        settings, "| " + RowNumberText(row) + " | " + NameFields(openClass.book, row) + " |",
        kClassListWidth);
  }
  return FinishedReport(settings, report + settings.ff);
}

std::string GradesReport(const OpenClass& openClass, const Settings& settings,
                         const std::string& today) {
  const Gradebook& book = openClass.book;
  const std::string heading =
      "| Class list                              | Ave   | Grades " + std::string(47, ' ') + "|";
  std::string report = settings.printerInit + settings.condensedOn;
  report += ReportHead(openClass, settings, today, "Class Grades      ");
  for (int page = 1; page <= kPages; ++page) {
    if (book.PageFlag(page) != 1) continue;
    report += settings.reportMargin + "Page: " + ReportNumberText(static_cast<float>(page)) +
              ReportLineEnd(settings);
    report += Rule(settings, kGradesWidth);
    // The heading is a character short of the student lines; its underline is not.
    report += UnderlinedLine(settings, heading, kGradesWidth);
    for (int row = 1; row <= kRows; ++row) {
      if (book.RowInUse(row)) {
        report += UnderlinedLine(settings, GradesStudentLine(book, page, row), kGradesWidth);
      }
    }
    report += settings.ff;
  }
  return FinishedReport(settings, report + GradesReportEnd(openClass, settings));
}

std::string GradesReportEnd(const OpenClass& openClass, const Settings& settings) {
  bool pageEnded = false;
  for (int page = 1; page <= kPages; ++page) {
    pageEnded = pageEnded || openClass.book.PageFlag(page) == 1;
  }
  // The text filter starts a sheet for anything after a form feed.
  if (settings.plainText && pageEnded) return settings.condensedOff;
  return settings.condensedOff + settings.cr + settings.lf;
}

}  // namespace mkt
