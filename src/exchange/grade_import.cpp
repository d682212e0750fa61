#include "exchange/grade_import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "codepage/cp437.h"
#include "codepage/letters.h"
#include "codepage/utf8.h"
#include "exchange/csv.h"
#include "exchange/grades_csv.h"
#include "exchange/roster_csv.h"
#include "exchange/student_match.h"
#include "model/field_lengths.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "model/score_types.h"

namespace mkt {
namespace {

// A field as it was before an export neutralized it: the apostrophe before
// "=", "+", "-", "@", a tab or a carriage return goes.
std::string Unneutralized(const std::string& text) {
  if (text.size() > 1 && text[0] == '\'' &&
      std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos) {
    return text.substr(1);
  }
  return text;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A heading without a bracket at its end ("Quiz 1 (40 points)", "Quiz 1
// (12345)", "Quiz 1 (Real)" are "Quiz 1").
std::string WithoutBracket(const std::string& heading) {
  std::string text = Trimmed(heading);
  if (text.empty() || text.back() != ')') return text;
  const std::size_t open = text.rfind('(');
  return open == std::string::npos ? text : Trimmed(text.substr(0, open));
}

// The brackets a Moodle grade export puts after a grade item's name, one for
// each way the item is shown.
constexpr std::string_view kMoodleDisplayTypes[] = {"(Real)", "(Percentage)", "(Letter)"};

// The grade item's name in a Moodle grade export's heading, which puts the
// item's type before it ("Quiz: Quiz 1 (Real)" is "Quiz 1"); any other
// heading without its bracket.
std::string ItemName(const std::string& heading) {
  const std::string text = Trimmed(heading);
  const std::string bare = WithoutBracket(text);
  bool moodle = false;
  for (std::string_view type : kMoodleDisplayTypes) moodle = moodle || text.ends_with(type);
  const std::size_t colon = bare.find(": ");
  return moodle && colon != std::string::npos ? Trimmed(bare.substr(colon + 2)) : bare;
}

// A number as a cell holds it: optional "-", digits, a point and digits,
// trailing zeros of the fraction dropped ("85.00" is 85); "," taken as the
// point; "I" (either case) stays "I". Nothing for any other text.
std::optional<std::string> NumberText(std::string text) {
  if (text == "I" || text == "i") return std::string("I");
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digits = false;
  std::size_t point = std::string::npos;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && point == std::string::npos) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// The cell text of a value in a letter column: a letter, "I", or a number
// that is a letter's percentage (as the platforms' layouts send letters out)
// or 0 (as they send "I").
std::optional<std::string> LetterCellText(const std::string& value) {
  if (value == "I" || value == "i") return std::string(kIncomplete);
  const std::optional<std::string> number = NumberText(value);
  if (number == "0") return std::string(kIncomplete);
  for (const LetterGrade& grade : kLetterGrades) {
    if ((value.size() == 1 && UpperAscii(value[0]) == grade.letter[0]) || number == grade.stored) {
      return std::string(grade.stored);
    }
  }
  return std::nullopt;
}

// The cell text a value takes in a column of the score type, or nothing when
// it does not fit. A percentage as the platforms show it ("85.00 %") is its
// number, in any column but a points column.
std::optional<std::string> CellText(const std::string& value, int scoreType) {
  std::string text = value;
  if (!text.empty() && text.back() == '%') {
    if (scoreType == kPointsCorrect) return std::nullopt;
    text = Trimmed(text.substr(0, text.size() - 1));
  }
  if (scoreType == kLetterGrade) return LetterCellText(text);
  std::optional<std::string> number = NumberText(text);
  if (!number || number->size() > static_cast<std::size_t>(kGradeLength)) return std::nullopt;
  return number;
}

// A heading in code page 437 for a description: what the code page cannot
// hold becomes "?", at most 20 characters.
std::string DescriptionFrom(const std::string& heading) {
  std::string text = Utf8ToCp437(ItemName(heading));
  // A description holds no '"' (the column file quotes its texts).
  std::replace(text.begin(), text.end(), '"', '?');
  if (text.size() > static_cast<std::size_t>(kDescriptionLength)) text.resize(kDescriptionLength);
  return Trimmed(text);
}

struct StudentColumns {
  std::optional<std::size_t> id, email, last, first, name;
};

class Importer {
 public:
  Importer(Gradebook& book, const GradeImportRequest& request, GradeImportResult& result)
      : book_(book), request_(request), result_(result) {}

  void Run() {
    bool windows1252 = false;
    const std::string text = CsvFileText(request_.csvBytes, windows1252);
    if (windows1252) result_.warnings.push_back("not UTF-8: read as Windows-1252");
    std::vector<CsvRow> rows = ReadCsv(text, SeparatorOf(text));
    for (CsvRow& row : rows) {
      for (std::string& field : row.fields) field = Unneutralized(Trimmed(field));
    }
    std::size_t at = 0;
    while (at < rows.size() && Blank(rows[at])) ++at;
    if (at == rows.size()) {
      Problem("no heading and no grade in the file");
      return;
    }
    const CsvRow& heading = rows[at];
    MatchColumns(heading.fields);
    if (matched_.empty()) Problem("line " + std::to_string(heading.line) + ": no column matched");
    int students = 0;
    int found = 0;
    for (++at; at < rows.size(); ++at) {
      const CsvRow& row = rows[at];
      if (Blank(row) || PointsPossibleRecord(row)) continue;
      ++students;
      std::string how;
      const int student = MatchStudent(row, how);
      if (student == 0) continue;
      ++found;
      result_.report.push_back("line " + std::to_string(row.line) + ": " + RowName(book_, student) +
                               " (by " + how + ")");
      TakeGrades(row, student);
    }
    if (!result_.problems.empty()) return;
    UpdateFigures();
    result_.report.push_back(std::to_string(result_.grades) + " grades to write (" +
                             std::to_string(result_.overwritten) + " overwriting), " +
                             std::to_string(found) + " of " + std::to_string(students) +
                             " students matched");
    if (result_.noGrade > 0) {
      result_.report.push_back(
          std::to_string(result_.noGrade) +
          " cells with no grade in the file (\"-\" or empty): left as they are");
    }
    if (result_.skipped > 0) {
      const std::string values = std::to_string(result_.skipped) +
                                 (result_.skipped == 1 ? " value" : " values") + " skipped";
      result_.report.push_back(values + ": they do not fit their columns");
      result_.warnings.push_back(request_.csvName + ": " + values +
                                 " (named in the report): they do not fit their columns");
    }
  }

 private:
  static bool Blank(const CsvRow& row) {
    for (const std::string& field : row.fields) {
      if (!Trimmed(field).empty()) return false;
    }
    return true;
  }
  // A gradebook export's record of the points possible, under the heading.
  static bool PointsPossibleRecord(const CsvRow& row) { return IsPointsPossible(row.fields[0]); }

  void Problem(const std::string& text) {
    if (result_.problems.size() < kProblemLines) {
      result_.problems.push_back(request_.csvName + ", " + text);
    } else {
      ++result_.moreProblems;
    }
  }

  std::string Field(const CsvRow& row, std::optional<std::size_t> column) const {
    return column && *column < row.fields.size() ? Trimmed(row.fields[*column]) : "";
  }

  int GradeNumberFor(const std::string& heading) const {
    const std::string key = FoldedKey(Trimmed(heading));
    if (key.empty()) return 0;
    for (const auto& [number, given] : request_.columns) {
      if (FoldedKey(given) == key || FoldedKey(given) == FoldedKey(ItemName(heading)))
        return number;
    }
    const std::string bare = FoldedKey(WithoutBracket(heading));
    for (int n = 1; n <= kGradeNumbers; ++n) {
      const std::string name = FoldedKey(GradeName(book_, n));
      if (key == name || key == FoldedKey(GradeHeading(book_, n)) || bare == name) return n;
    }
    // Last, so that a description holding ": " still matches itself whole.
    const std::string item = FoldedKey(ItemName(heading));
    for (int n = 1; n <= kGradeNumbers; ++n) {
      if (item == FoldedKey(GradeName(book_, n))) return n;
    }
    return 0;
  }

  void MatchColumns(const std::vector<std::string>& fields) {
    int idRank = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      int rank = 0;
      const RosterColumn kind = RosterColumnOf(Trimmed(fields[i]), rank);
      std::optional<std::size_t>* student = nullptr;
      if (kind == RosterColumn::kId && (!students_.id || rank < idRank)) {
        student = &students_.id;
        idRank = rank;
      } else if (kind == RosterColumn::kEmail && !students_.email) {
        student = &students_.email;
      } else if (kind == RosterColumn::kLast && !students_.last) {
        student = &students_.last;
      } else if (kind == RosterColumn::kFirst && !students_.first) {
        student = &students_.first;
      } else if (kind == RosterColumn::kName && !students_.name) {
        student = &students_.name;
      }
      if (student != nullptr) {
        *student = i;
        continue;
      }
      if (kind != RosterColumn::kNone) continue;
      const int n = GradeNumberFor(fields[i]);
      bool taken = false;
      for (const auto& [column, number] : matched_) taken = taken || number == n;
      if (n == 0 || taken) {
        if (!Trimmed(fields[i]).empty()) {
          result_.report.push_back("column not matched: " + Quoted(Trimmed(fields[i])));
        }
        continue;
      }
      matched_.emplace_back(i, n);
      headings_[n] = Trimmed(fields[i]);
      const GradeColumn& column = book_.Column(n);
      std::string type = ScoreTypeName(column.scoreType);
      if (column.scoreType == kPointsCorrect) type += ", " + column.pointsPossible + " possible";
      result_.report.push_back("column " + Quoted(Trimmed(fields[i])) + " -> g" +
                               std::to_string(n) + " (" + type + ")");
    }
  }

  int MatchStudent(const CsvRow& row, std::string& how) {
    const std::string where = "line " + std::to_string(row.line);
    const std::string id = Field(row, students_.id);
    const std::string email = UpperAscii(Field(row, students_.email));
    std::string last = Field(row, students_.last);
    std::string first = Field(row, students_.first);
    if (students_.name && !students_.last) SplitFullName(Field(row, students_.name), last, first);
    const int student = mkt::MatchStudent(book_, {id, email, last, first}, how);
    std::string who = !id.empty() ? id : !email.empty() ? Field(row, students_.email) : "";
    if (!last.empty())
      who = (who.empty() ? "" : who + " ") + last + (first.empty() ? "" : ", " + first);
    if (student == 0) {
      result_.report.push_back(where + ": student not matched: " + Quoted(who));
      return 0;
    }
    if (const auto seen = lineOfRow_.find(student); seen != lineOfRow_.end()) {
      result_.report.push_back(where + ": student not matched: " + Quoted(who) + ", " +
                               RowName(book_, student) + " is line " +
                               std::to_string(seen->second) + "'s");
      return 0;
    }
    lineOfRow_[student] = row.line;
    return student;
  }

  void TakeGrades(const CsvRow& row, int student) {
    for (const auto& [index, n] : matched_) {
      const std::string value = Field(row, index);
      // A platform's export writes "-" where the student has no grade yet.
      if (value.empty() || value == "-") {
        ++result_.noGrade;
        continue;
      }
      const GradeColumn& column = book_.Column(n);
      // "EX", as this program's own export writes an excused grade, excuses the cell.
      const bool excuse = UpperAscii(value) == "EX";
      const std::optional<std::string> cell =
          excuse ? std::optional<std::string>("") : CellText(value, column.scoreType);
      if (!cell) {
        ++result_.skipped;
        result_.report.push_back("line " + std::to_string(row.line) + ", column " +
                                 Quoted(headings_[n]) + ": " + Quoted(value) + " does not fit g" +
                                 std::to_string(n) + " (" + ScoreTypeName(column.scoreType) +
                                 "): skipped");
        continue;
      }
      const std::string before = ExportedGrade(book_, student, n);
      const int page = (n - 1) / kColumns + 1;
      const int c = (n - 1) % kColumns + 1;
      if (excuse) {
        book_.SetExcused(page, student, c, true);
      } else if (column.scoreType == kPointsCorrect) {
        book_.SetPoints(page, student, c, *cell);
        book_.SetGrade(page, student, c, PercentFromPoints(*cell, column.pointsPossible));
      } else {
        book_.SetGrade(page, student, c, *cell);
      }
      const std::string after = ExportedGrade(book_, student, n);
      if (after == before) continue;
      ++result_.grades;
      book_.SetPageFlag(page, 1);
      written_[n] = true;
      std::string line = "g" + std::to_string(n) + ", " + RowName(book_, student) + ": ";
      if (!before.empty()) {
        ++result_.overwritten;
        line += before + " -> ";
      }
      result_.report.push_back(line + after);
    }
  }

  void UpdateFigures() {
    for (const auto& [n, heading] : headings_) {
      if (!written_[n]) continue;
      GradeColumn column = book_.Column(n);
      // A heading of the column's own number ("g9") is no description.
      if (column.description.empty() &&
          FoldedKey(ItemName(heading)) != FoldedKey(GradeName(book_, n))) {
        column.description = DescriptionFrom(heading);
        book_.SetColumn(n, column);
      }
      const int page = (n - 1) / kColumns + 1;
      const int c = (n - 1) % kColumns + 1;
      UpdateClassAverage(book_, page, c);
      if (column.statisticsOn == 1) UpdateStdDeviation(book_, page, c);
    }
    for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(book_, row);
  }

  Gradebook& book_;
  const GradeImportRequest& request_;
  GradeImportResult& result_;
  StudentColumns students_;
  std::vector<std::pair<std::size_t, int>> matched_;  // file column, grade number
  std::map<int, std::string> headings_;
  std::map<int, bool> written_;
  std::map<int, int> lineOfRow_;
};

}  // namespace

int GradeNumberOf(const std::string& text) {
  if (text.size() < 2 || text.size() > 3 || (text[0] != 'g' && text[0] != 'G')) return 0;
  int n = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  return n >= 1 && n <= kGradeNumbers ? n : 0;
}

GradeImportResult ImportGrades(Gradebook& book, const GradeImportRequest& request) {
  GradeImportResult result;
  Importer(book, request, result).Run();
  return result;
}

}  // namespace mkt
