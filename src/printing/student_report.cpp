#include "printing/student_report.h"

#include <optional>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "fileaccess/paths.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "model/score_types.h"
#include "printing/reports.h"

namespace mkt {
namespace {

constexpr int kDescriptionWidth = 22;
constexpr int kKindWidth = 21;
constexpr int kCategoryNameWidth = 17;
constexpr int kCategoryWeightWidth = 9;
// The report's text right of the margin, the date against its right edge.
constexpr int kTextWidth = 72;
constexpr char kExcusedText[] = "EX";
constexpr char kDroppedMark[] = "*";

// Left-aligned in the width: padded with blanks (never cut: every field's
// text fits its width).
std::string Padded(const std::string& text, int width) {
  std::string field = text;
  if (field.size() < static_cast<std::size_t>(width))
    field.resize(static_cast<std::size_t>(width), ' ');
  return field;
}

// The average column's text without its leading blanks.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// An ID is kept as UTF-8; the report is code page 437 until it goes out. A
// character the code page lacks prints as "?".
std::string Cp437Text(const std::string& utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(utf8).substr(i));
    const std::optional<std::uint8_t> byte = character.kind == Utf8Character::kWhole
                                                 ? UnicodeToCp437(character.codePoint)
                                                 : std::nullopt;
    text += byte && *byte >= 0x20 && *byte != 0x7F ? static_cast<char>(*byte) : '?';
    i += character.length;
  }
  return text;
}

// "MATH ALG1" and "1" of ".../MATH/ALG1.GP1"; a class never saved has no
// file to name it.
std::string ClassLine(const OpenClass& openClass) {
  const std::string& path = openClass.currentFileName;
  if (path.empty()) return "Class: <New File>";
  std::string name = BaseNameOf(path);
  std::string period;
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    if (name.size() > dot + 3) period = name.substr(dot + 3);
    name.resize(dot);
  }
  const std::string subject = BaseNameOf(FolderOf(path));
  std::string line = "Class: " + (subject.empty() ? "" : subject + " ") + name;
  if (!period.empty()) line = Padded(line, 40) + "Period: " + period;
  return line;
}

// The grade as the teacher typed it: points over the points possible, a
// letter as its letter, "I" and percentages as they are.
std::string TypedGrade(const Gradebook& book, int row, int number) {
  const int page = PageOf(number);
  const int column = ColumnOf(number);
  if (book.Excused(page, row, column)) return kExcusedText;
  const std::string& grade = book.Grade(page, row, column);
  const GradeColumn& settings = book.Column(number);
  if (settings.scoreType == kPointsCorrect) {
    const std::string& points = book.Points(page, row, column);
    // A grade typed before the column took points has none.
    if (points.empty()) return grade;
    if (points == kIncomplete || settings.pointsPossible.empty()) return points;
    return points + "/" + settings.pointsPossible;
  }
  if (settings.scoreType == kLetterGrade) return LetterForGrade(grade);
  return grade;
}

bool GradeLineWanted(const Gradebook& book, int row, int number) {
  const int page = PageOf(number);
  const int column = ColumnOf(number);
  return !book.Grade(page, row, column).empty() || !book.Points(page, row, column).empty() ||
         book.Excused(page, row, column) || !book.Column(number).description.empty();
}

void AddGradeLines(const Gradebook& book, int row, std::vector<std::string>& lines) {
  const GradeNumberSet dropped = DroppedGrades(book, row);
  lines.push_back(Padded("Description", kDescriptionWidth) + Padded("Kind", kKindWidth) + "Grade");
  lines.push_back(std::string(kTextWidth, '_'));
  for (int number = 1; number <= kGradeNumbers; ++number) {
    if (!GradeLineWanted(book, row, number)) continue;
    const GradeColumn& column = book.Column(number);
    const std::string description =
        column.description.empty() ? "g" + std::to_string(number) : column.description;
    std::string grade = TypedGrade(book, row, number);
    if (dropped[number]) grade += kDroppedMark;
    lines.push_back(Padded(description, kDescriptionWidth) +
                    Padded(std::string(ScoreTypeOf(column.scoreType).editorText), kKindWidth) +
                    grade);
  }
  if (lines.size() == 2) lines.push_back("No grades yet");
}

// A category's average as the average column shows a figure: floored, 0 as
// 0; "-" where the student has no counted grade in it.
std::string CategoryAverageText(const Gradebook& book, int row, int index) {
  const std::optional<double> average = StudentCategoryAverage(book, row, index);
  if (!average) return "-";
  const std::string text = Trimmed(AverageText(static_cast<float>(*average), kDisplayPercentage));
  return text.empty() ? "0" : text;
}

void AddCategoryLines(const Gradebook& book, int row, std::vector<std::string>& lines) {
  if (!book.CategoriesInUse()) return;
  lines.emplace_back();
  lines.push_back(Padded("Category", kCategoryNameWidth) + Padded("Weight", kCategoryWeightWidth) +
                  "Average");
  for (int index = 1; index <= kMostCategories; ++index) {
    const GradeCategory& category = book.Category(index);
    if (category.numbers.none()) continue;
    lines.push_back(Padded(category.name, kCategoryNameWidth) +
                    Padded(std::to_string(category.weight) + "%", kCategoryWeightWidth) +
                    CategoryAverageText(book, row, index));
  }
}

// The figure and the letter the average column shows, "W" for a student
// who left, "-" for one without a counted grade.
std::string AverageLine(const Gradebook& book, int row) {
  if (book.Withdrawn(row)) return "Average: W (withdrawn)";
  const float average = book.studentAverage[row];
  const std::string figure = Trimmed(AverageText(average, kDisplayPercentage));
  if (!HasAverage(book, row) || figure.empty()) return "Average: -";
  return "Average: " + figure + "  " + Trimmed(AverageText(average, kDisplayLetter));
}

std::vector<std::string> HeadLines(const OpenClass& openClass, const std::string& today, int row) {
  const Gradebook& book = openClass.book;
  std::string student = "Student: " + book.LastName(row);
  if (!book.FirstName(row).empty()) student += ", " + book.FirstName(row);
  if (!book.StudentId(row).empty()) {
    student = Padded(student, 40) + "ID: " + Cp437Text(book.StudentId(row));
  }
  const std::string title = "Student Report";
  return {title + std::string(kTextWidth - title.size() - today.size(), ' ') + today,
          ClassLine(openClass), student, ""};
}

std::vector<std::string> BodyLines(const Gradebook& book, int row) {
  std::vector<std::string> lines;
  AddGradeLines(book, row, lines);
  AddCategoryLines(book, row, lines);
  lines.emplace_back();
  lines.push_back(AverageLine(book, row));
  if (DroppedGrades(book, row).any()) {
    lines.emplace_back();
    lines.push_back(std::string(kDroppedMark) + " Left out of the average by Drop lowest");
  }
  return lines;
}

// A line of the report: the margin and the text without trailing blanks; an
// empty line is its line end alone.
std::string ReportLine(const Settings& settings, const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return ReportLineEnd(settings);
  return settings.reportMargin + text.substr(0, end + 1) + ReportLineEnd(settings);
}

// The student's sheets: the heading on each, as many body lines as fit under
// it, a form feed after each.
std::string StudentPages(const OpenClass& openClass, const Settings& settings,
                         const std::string& today, int row) {
  const std::vector<std::string> head = HeadLines(openClass, today, row);
  const std::vector<std::string> body = BodyLines(openClass.book, row);
  const std::size_t room = kStudentReportPageLines - head.size();
  std::string pages;
  for (std::size_t first = 0; first < body.size(); first += room) {
    for (const std::string& line : head) pages += ReportLine(settings, line);
    for (std::size_t i = first; i < body.size() && i < first + room; ++i) {
      pages += ReportLine(settings, body[i]);
    }
    pages += settings.ff;
  }
  return pages;
}

}  // namespace

std::string StudentReportStatusText(const Settings& settings) {
  return "Printing Student Report to " + settings.printerDevice.substr(0, 5);
}

std::vector<int> StudentReportRows(const OpenClass& openClass, bool all, int row) {
  std::vector<int> rows;
  for (int r = 1; r <= kRows; ++r) {
    if ((all || r == row) && openClass.book.RowInUse(r)) rows.push_back(r);
  }
  return rows;
}

std::string StudentReport(const OpenClass& openClass, const Settings& settings,
                          const std::string& today, std::span<const int> rows) {
  std::string report = settings.printerInit;
  for (int row : rows) report += StudentPages(openClass, settings, today, row);
  return FinishedReport(settings, report);
}

}  // namespace mkt
