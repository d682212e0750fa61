#include "printing/reports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "grading/grade_computation.h"
#include "model/number_text.h"

namespace mkt {
namespace {

constexpr int kNameWidth = 16;
constexpr int kAverageWidth = 5;
constexpr int kGradeWidth = 4;
constexpr int kClassListWidth = 43;
constexpr int kGradesWidth = 108;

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
  return settings.reportMargin + std::string(static_cast<std::size_t>(width), '_') + settings.lf;
}

// The text, a carriage return only, then underscores printed over it.
std::string UnderlinedLine(const Settings& settings, const std::string& text, int underlineWidth) {
  return settings.reportMargin + text + settings.cr + Rule(settings, underlineWidth);
}

std::string EmptyLine(const Settings& settings) {
  return settings.cr + settings.lf;
}

std::string NameFields(const Roster& roster, int row) {
  return Field(roster.lastName[row], kNameWidth) + ", " + Field(roster.firstName[row], kNameWidth);
}

std::string ReportHead(const Program& program, const std::string& title) {
  const Settings& settings = program.settings;
  return settings.reportMargin + title + program.console.Today() + settings.lf +
         settings.reportMargin + "Filename: " + program.currentFileName + settings.lf +
         EmptyLine(settings) + EmptyLine(settings);
}

std::string GradesStudentLine(const Gradebook& book, int page, int row) {
  const bool letters = book.gradeDisplay == kDisplayLetter;
  std::string average = ReportNumberText(book.studentAverage[row]);
  if (letters) average = LetterForGrade(average);
  std::string line = "| " + RowNumberText(row) + ".  " + NameFields(book.roster, row) + " | " +
                     Field(average, kAverageWidth) + " | ";
  for (int column = 1; column <= kColumns; ++column) {
    const std::string& cell = book.gradeCell[page][row][column];
    line += Field(letters ? LetterForGrade(cell) : cell, kGradeWidth) + " | ";
  }
  return line;
}

}  // namespace

bool NothingToPrint(const Program& program) {
  return program.currentFileName.empty() && program.rosterChanged == 0;
}

std::string ClassListStatusText(const Program& program) {
  return "Printing Class List to " + program.settings.printerDevice.substr(0, 5);
}

std::string GradesStatusText(const Program& program) {
  return "Printing Grades to " + program.settings.printerDevice.substr(0, 5);
}

std::string ClassListReport(const Program& program) {
  const Settings& settings = program.settings;
  const Roster& roster = program.book.roster;
  std::string report = settings.printerInit + settings.lf;
  report += ReportHead(program, "Class List        ");
  report += Rule(settings, kClassListWidth);
  for (int row = 1; row <= kRows; ++row) {
    if (!program.book.RowInUse(row)) continue;
    report +=
        UnderlinedLine(settings, "| " + RowNumberText(row) + " | " + NameFields(roster, row) + " |",
                       kClassListWidth);
  }
  return report + settings.ff;
}

std::string GradesReport(const Program& program) {
  const Settings& settings = program.settings;
  const Gradebook& book = program.book;
  const std::string heading =
      "| Class list                              | Ave   | Grades " + std::string(47, ' ') + "|";
  std::string report = settings.printerInit + settings.condensedOn;
  report += ReportHead(program, "Class Grades      ");
  for (int page = 1; page <= kPages; ++page) {
    if (book.pageFlag[page] != 1) continue;
    report +=
        settings.reportMargin + "Page: " + ReportNumberText(static_cast<float>(page)) + settings.lf;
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
  return report + GradesReportEnd(program);
}

std::string GradesReportEnd(const Program& program) {
  const Settings& settings = program.settings;
  return settings.condensedOff + settings.cr + settings.lf;
}

}  // namespace mkt
