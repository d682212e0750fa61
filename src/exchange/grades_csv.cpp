#include "exchange/grades_csv.h"

#include <vector>

#include "codepage/cp437.h"
#include "exchange/csv.h"
#include "model/grade_computation.h"
#include "model/score_types.h"

namespace mkt {
namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const std::string& Cell(const Gradebook& book, int row, int gradeNumber) {
  const int page = (gradeNumber - 1) / kColumns + 1;
  const int column = (gradeNumber - 1) % kColumns + 1;
  return book.Grade(page, row, column);
}

bool ColumnInUse(const Gradebook& book, int gradeNumber) {
  if (!book.Column(gradeNumber).description.empty()) return true;
  for (int row = 1; row <= kRows; ++row) {
    if (book.RowInUse(row) && !Cell(book, row, gradeNumber).empty()) return true;
  }
  return false;
}

}  // namespace

std::string ScoreTypeName(int scoreType) {
  return std::string(ScoreTypeOf(scoreType).csvName);
}

std::string GradeHeading(const Gradebook& book, int gradeNumber) {
  const GradeColumn& column = book.Column(gradeNumber);
  const std::string name = column.description.empty() ? "g" + std::to_string(gradeNumber)
                                                      : Cp437ToUtf8(Trimmed(column.description));
  const std::string type = ScoreTypeName(column.scoreType);
  return type.empty() ? name : name + " (" + type + ")";
}

std::string GradesCsv(const Gradebook& book) {
  std::vector<int> numbers;
  for (int n = 1; n <= kGradeNumbers; ++n) {
    if (ColumnInUse(book, n)) numbers.push_back(n);
  }
  std::vector<std::string> fields{"Row", "Last name", "First name", "Average"};
  for (int n : numbers) fields.push_back(GradeHeading(book, n));
  std::string csv = CsvRecord(fields);

  const bool letters = book.GradeDisplay() == kDisplayLetter;
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowInUse(row)) continue;
    fields = {std::to_string(row), Cp437ToUtf8(Trimmed(book.LastName(row))),
              Cp437ToUtf8(Trimmed(book.FirstName(row))),
              Trimmed(AverageText(book.studentAverage[row], book.GradeDisplay()))};
    for (int n : numbers) {
      const std::string& cell = Cell(book, row, n);
      fields.push_back(Cp437ToUtf8(letters ? LetterForGrade(cell) : cell));
    }
    csv += CsvRecord(fields);
  }
  return csv;
}

}  // namespace mkt
