#include "exchange/grades_csv.h"

#include <vector>

#include "codepage/cp437.h"
#include "exchange/csv.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "model/score_types.h"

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
// possible, 100 for a percentage (a letter goes out as one).
std::string MostPoints(const GradeColumn& column) {
  if (column.scoreType == kPointsCorrect) return Trimmed(column.pointsPossible);
  return "100";
}

// The cell as the teacher typed it: the points in a points column (a grade
// typed before the column took points has only its percentage), the cell
// otherwise.
const std::string& TypedCell(const Gradebook& book, int row, int gradeNumber) {
  const std::string& points = PointsCell(book, row, gradeNumber);
  const bool inPoints = book.Column(gradeNumber).scoreType == kPointsCorrect && !points.empty();
  return inPoints ? points : Cell(book, row, gradeNumber);
}

// A cell as a platform's import takes it, numbers only: the points typed in
// a points column, the stored percentage of a letter, "I" as 0 (as the
// averages count it); an excused cell is no grade to one platform and "EX"
// to the other.
std::string PlatformGrade(const Gradebook& book, int row, int gradeNumber, CsvLayout layout) {
  if (book.Excused(PageOf(gradeNumber), row, ColumnOf(gradeNumber))) {
    return layout == CsvLayout::kCanvas ? std::string(kExcusedText) : std::string();
  }
  const std::string& grade = TypedCell(book, row, gradeNumber);
  return grade == kIncomplete ? "0" : Cp437ToUtf8(grade);
}

// A student's row goes out in every layout but a platform's, which leaves a
// withdrawn student out.
bool Exported(const Gradebook& book, int row, bool platform) {
  return book.RowInUse(row) && !(platform && book.Withdrawn(row));
}

// The cells a platform's layout sends out as other text than they hold.
struct PlatformChanges {
  int letters = 0;      // as their percentages
  int incompletes = 0;  // as 0
};

PlatformChanges ChangesOf(const Gradebook& book) {
  PlatformChanges changes;
  for (int row = 1; row <= kRows; ++row) {
    if (!Exported(book, row, true)) continue;
    for (int n = 1; n <= kGradeNumbers; ++n) {
      if (book.Excused(PageOf(n), row, ColumnOf(n))) continue;
      const std::string& cell = TypedCell(book, row, n);
      if (cell == kIncomplete) {
        ++changes.incompletes;
      } else if (!cell.empty() && book.Column(n).scoreType == kLetterGrade) {
        ++changes.letters;
      }
    }
  }
  return changes;
}

std::string PlatformName(CsvLayout layout) {
  return layout == CsvLayout::kCanvas ? "Canvas" : "Moodle";
}

// "A 95, B 85, C 75, D 65, F 55", from the letter scale.
std::string LetterScaleText() {
  std::string text;
  for (auto grade = kLetterGrades.rbegin(); grade != kLetterGrades.rend(); ++grade) {
    text +=
        (text.empty() ? "" : ", ") + std::string(grade->letter) + " " + std::string(grade->stored);
  }
  return text;
}

std::string Students(int count) {
  return std::to_string(count) + (count == 1 ? " student has" : " students have");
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
    if (!Exported(book, row, !generic)) continue;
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
      fields.push_back(generic ? ExportedGrade(book, row, n) : PlatformGrade(book, row, n, layout));
    }
    csv += CsvRecord(fields);
  }
  return csv;
}

std::vector<std::string> PlatformExportNotes(const Gradebook& book, CsvLayout layout) {
  std::vector<std::string> notes;
  std::vector<std::string> unmatched;
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowInUse(row)) continue;
    if (book.Withdrawn(row)) {
      notes.push_back(FullName(book, row) + " is withdrawn: left out");
    } else if (book.StudentId(row).empty() &&
               (layout == CsvLayout::kCanvas || book.Email(row).empty())) {
      unmatched.push_back(FullName(book, row));
    }
  }
  const PlatformChanges changes = ChangesOf(book);
  std::string changed;
  if (changes.letters > 0) {
    changed = std::to_string(changes.letters) +
              (changes.letters == 1 ? " letter sent as its percentage ("
                                    : " letters sent as their percentages (") +
              LetterScaleText() + ")";
  }
  if (changes.incompletes > 0) {
    changed += (changed.empty() ? "" : ", ") + std::to_string(changes.incompletes) + " \"I\" as 0";
  }
  if (!changed.empty()) {
    notes.push_back(PlatformName(layout) + " takes numbers only: " + changed);
  }
  if (!unmatched.empty()) {
    std::string line = layout == CsvLayout::kCanvas
                           ? Students(static_cast<int>(unmatched.size())) +
                                 " no SIS User ID; Canvas matches them by name only:"
                           : Students(static_cast<int>(unmatched.size())) +
                                 " no ID number or e-mail; Moodle cannot match them:";
    for (std::size_t i = 0; i < unmatched.size(); ++i) {
      line += (i == 0 ? " " : "; ") + unmatched[i];
    }
    notes.push_back(line);
  }
  return notes;
}

}  // namespace mkt
