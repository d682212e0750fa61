#include "exchange/grades_csv.h"

#include <vector>

#include "codepage/cp437.h"
#include "exchange/csv.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "model/score_types.h"
#include "storage/student_ids.h"

namespace mkt {
namespace {

const std::string& Cell(const Gradebook& book, int row, int gradeNumber) {
  const int page = (gradeNumber - 1) / kColumns + 1;
  const int column = (gradeNumber - 1) % kColumns + 1;
  return book.Grade(page, row, column);
}

const std::string& PointsCell(const Gradebook& book, int row, int gradeNumber) {
  const int page = (gradeNumber - 1) / kColumns + 1;
  const int column = (gradeNumber - 1) % kColumns + 1;
  return book.Points(page, row, column);
}

std::string Name(const Gradebook& book, int row, bool last) {
  return Cp437ToUtf8(Trimmed(last ? book.LastName(row) : book.FirstName(row)));
}

// "Last, First", or the last name alone.
std::string FullName(const Gradebook& book, int row) {
  const std::string first = Name(book, row, false);
  return first.empty() ? Name(book, row, true) : Name(book, row, true) + ", " + first;
}

// "Last, First" as the platform's Student column: a student without a first
// name keeps the comma, so a last name with a comma or a blank in it reads
// back whole.
std::string StudentColumnName(const Gradebook& book, int row) {
  const std::string first = Name(book, row, false);
  return first.empty() ? Name(book, row, true) + "," : FullName(book, row);
}

// What a learning platform takes as the most a grade can be: the points
// possible, 100 for a percentage, nothing for a letter.
std::string MostPoints(const GradeColumn& column) {
  if (column.scoreType == kPointsCorrect) return Trimmed(column.pointsPossible);
  if (column.scoreType == kPercentageCorrect) return "100";
  return "";
}

}  // namespace

std::string ScoreTypeName(int scoreType) {
  return std::string(ScoreTypeOf(scoreType).csvName);
}

std::string GradeName(const Gradebook& book, int gradeNumber) {
  const GradeColumn& column = book.Column(gradeNumber);
  const std::string description = Trimmed(column.description);
  return description.empty() ? "g" + std::to_string(gradeNumber) : Cp437ToUtf8(description);
}

std::string GradeHeading(const Gradebook& book, int gradeNumber) {
  const GradeColumn& column = book.Column(gradeNumber);
  const std::string name = GradeName(book, gradeNumber);
  const std::string possible = Trimmed(column.pointsPossible);
  if (column.scoreType == kPointsCorrect && !possible.empty()) {
    return name + " (" + possible + " points)";
  }
  const std::string type = ScoreTypeName(column.scoreType);
  return type.empty() ? name : name + " (" + type + ")";
}

bool GradeColumnInUse(const Gradebook& book, int gradeNumber) {
  if (!book.Column(gradeNumber).description.empty()) return true;
  for (int row = 1; row <= kRows; ++row) {
    if (book.RowInUse(row) && !Cell(book, row, gradeNumber).empty()) return true;
  }
  return false;
}

std::string ExportedGrade(const Gradebook& book, int row, int gradeNumber, bool displayLetters) {
  if (book.Excused(PageOf(gradeNumber), row, ColumnOf(gradeNumber))) {
    return std::string(kExcusedText);
  }
  const GradeColumn& column = book.Column(gradeNumber);
  const std::string& cell = Cell(book, row, gradeNumber);
  const std::string& points = PointsCell(book, row, gradeNumber);
  // A grade typed before the column took points has no points: its
  // percentage is all there is.
  if (column.scoreType == kPointsCorrect && !points.empty()) return Cp437ToUtf8(points);
  const bool letters =
      (displayLetters && book.GradeDisplay() == kDisplayLetter) || column.scoreType == kLetterGrade;
  return Cp437ToUtf8(letters ? LetterForGrade(cell) : cell);
}

std::string GradesCsv(const Gradebook& book, CsvLayout layout) {
  std::vector<int> numbers;
  for (int n = 1; n <= kGradeNumbers; ++n) {
    if (GradeColumnInUse(book, n)) numbers.push_back(n);
  }
  std::vector<std::string> fields;
  if (layout == CsvLayout::kGeneric) {
    fields = {"Row", "Last name", "First name", "Average"};
  } else if (layout == CsvLayout::kMoodle) {
    fields = {"First name", "Last name", "ID number", "Email address"};
  } else {
    fields = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"};
  }
  const std::size_t identifiers = fields.size();
  for (int n : numbers) {
    fields.push_back(layout == CsvLayout::kGeneric ? GradeHeading(book, n) : GradeName(book, n));
  }
  std::string csv = CsvRecord(fields);
  if (layout == CsvLayout::kCanvas) {
    fields.assign(identifiers, "");
    fields[0] = "Points Possible";
    for (int n : numbers) fields.push_back(MostPoints(book.Column(n)));
    csv += CsvRecord(fields);
  }

  const bool generic = layout == CsvLayout::kGeneric;
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowInUse(row) || (!generic && book.Withdrawn(row))) continue;
    if (generic) {
      const std::string average =
          book.Withdrawn(row) ? std::string(kWithdrawnText)
                              : Trimmed(AverageText(book.studentAverage[row], book.GradeDisplay()));
      fields = {std::to_string(row), Name(book, row, true), Name(book, row, false), average};
    } else if (layout == CsvLayout::kMoodle) {
      fields = {Name(book, row, false), Name(book, row, true), book.StudentId(row),
                book.Email(row)};
    } else {
      fields = {StudentColumnName(book, row), "", book.StudentId(row), "", ""};
    }
    for (int n : numbers) {
      std::string grade = ExportedGrade(book, row, n, generic);
      // A platform takes an excused grade as none given.
      if (!generic && grade == kExcusedText) grade.clear();
      fields.push_back(grade);
    }
    csv += CsvRecord(fields);
  }
  return csv;
}

std::vector<std::string> PlatformExportNotes(const Gradebook& book) {
  std::vector<std::string> notes;
  const bool anyIds = AnyStudentIds(book);
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowInUse(row)) continue;
    if (book.Withdrawn(row)) {
      notes.push_back(FullName(book, row) + " is withdrawn: left out");
    } else if (anyIds && book.StudentId(row).empty()) {
      notes.push_back(FullName(book, row) + " has no student ID");
    }
  }
  return notes;
}

}  // namespace mkt
