#pragma once
// The one class held in memory: roster, grade cells, per-test settings and the
// derived averages. Tables are indexed exactly as the screens number them
// (rows 1..40, pages 1..6, columns 1..8, grade numbers 1..48); slot 0 of each
// dimension is spare and never written.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/class_change.h"

namespace mkt {

inline constexpr int kRows = 40;
inline constexpr int kPages = 6;
inline constexpr int kColumns = 8;
inline constexpr int kGradeNumbers = kPages * kColumns;

inline constexpr int GradeNumber(int page, int column) {
  return (page - 1) * kColumns + column;
}
inline constexpr int PageOf(int gradeNumber) {
  return (gradeNumber - 1) / kColumns + 1;
}
inline constexpr int ColumnOf(int gradeNumber) {
  return (gradeNumber - 1) % kColumns + 1;
}

inline constexpr int kMostCategories = 8;
inline constexpr int kMostCategoryWeight = 100;  // whole percent
inline constexpr int kMostDropLowest = 9;

// Grade numbers 1..48; bit 0 is spare.
using GradeNumberSet = std::bitset<kGradeNumbers + 1>;

enum ScoreType : std::int16_t {
  kPercentageCorrect = 1,
  kPointsCorrect = 2,
  kLetterGrade = 3,
};

enum GradeDisplay : std::int16_t {
  kDisplayPercentage = 0,
  kDisplayLetter = 1,
};

struct GradeColumn {
  double weight = 0;
  std::string description;  // at most 20 characters
  std::int16_t scoreType = 0;
  std::int16_t statisticsOn = 0;
  std::string pointsPossible;  // empty or "1" to "999"

  bool operator==(const GradeColumn&) const = default;
};

// A part of the grading policy: its grade numbers are averaged together, the
// student's lowest dropLowest percentages left out, and the part weighs weight
// in the student's average (model/grade_computation.h).
struct GradeCategory {
  std::string name;  // at most 15 characters
  int weight = 0;    // 0..100
  int dropLowest = 0;
  GradeNumberSet numbers;

  bool operator==(const GradeCategory&) const = default;
};

// [page][row][column]
using CellTable =
    std::array<std::array<std::array<std::string, kColumns + 1>, kRows + 1>, kPages + 1>;

// The class's stored data (names, grade and points cells, grade column
// settings, page flags, Grade Display, and beside them the IDs, the excused
// and withdrawn marks and the categories) is read through the const accessors
// and changed only through the Set, Swap and Clear functions below: the one
// place every change to the class passes. Each of them that changes a value
// raises Revision(), and stamps the row or the settings it changed with the
// new revision; setting a value to what it already is changes nothing. The
// derived figures (averages, deviations) are public: they follow from the
// stored data and count as no change.
class Gradebook {
 public:
  Gradebook();
  Gradebook(const Gradebook&) = default;
  // Taking another class whole is one change: the revision moves past both
  // and every row and the settings count as changed.
  Gradebook& operator=(const Gradebook& other);

  const std::string& LastName(int row) const { return lastName_[row]; }
  const std::string& FirstName(int row) const { return firstName_[row]; }
  const std::string& Grade(int page, int row, int column) const {
    return gradeCell_[page][row][column];
  }
  const std::string& Points(int page, int row, int column) const {
    return pointsCell_[page][row][column];
  }
  const GradeColumn& Column(int number) const { return gradeColumn_[number]; }
  const GradeColumn& Column(int page, int column) const {
    return gradeColumn_[GradeNumber(page, column)];
  }
  std::int16_t PageFlag(int page) const { return pageFlag_[page]; }
  std::int16_t GradeDisplay() const { return gradeDisplay_; }
  bool RowInUse(int row) const { return !lastName_[row].empty(); }
  // The student's ID and e-mail address at a learning platform (UTF-8, may
  // be empty): kept beside the class files, never in them.
  const std::string& StudentId(int row) const { return studentId_[row]; }
  const std::string& Email(int row) const { return email_[row]; }
  bool RowHasIds(int row) const { return !studentId_[row].empty() || !email_[row].empty(); }
  // An excused cell is empty (grade and points) and counts in no figure; the
  // class files never hold the mark, so a reader of them sees an empty cell.
  bool Excused(int page, int row, int column) const {
    return excused_[row][GradeNumber(page, column)];
  }
  const GradeNumberSet& ExcusedCells(int row) const { return excused_[row]; }
  // A withdrawn student keeps every grade but counts in no figure of the class.
  bool Withdrawn(int row) const { return withdrawn_[row]; }
  // Categories 1..8; one holding no grade number is unused.
  const GradeCategory& Category(int index) const { return category_[index]; }
  // The category that holds the grade number, 0 for none.
  int CategoryOf(int gradeNumber) const;
  // True when a category holds a grade number: averages then go by category.
  bool CategoriesInUse() const;

  // Raised by every change to the stored data, never lowered.
  std::uint64_t Revision() const { return revision_; }
  // The revision of the last change to the row's names or cells, and to the
  // settings (grade columns, page flags, Grade Display).
  std::uint64_t RowRevision(int row) const { return rowRevision_[row]; }
  std::uint64_t SettingsRevision() const { return settingsRevision_; }

  void SetLastName(int row, const std::string& text);
  void SetFirstName(int row, const std::string& text);
  void SetStudentId(int row, const std::string& text);
  void SetEmail(int row, const std::string& text);
  void SetGrade(int page, int row, int column, const std::string& text);
  void SetPoints(int page, int row, int column, const std::string& text);
  void SetColumn(int number, const GradeColumn& settings);
  void SetPageFlag(int page, std::int16_t flag);
  void SetGradeDisplay(std::int16_t display);
  // Excusing a cell empties its grade and points first; a grade or points set
  // in an excused cell take the mark away first (each its own change).
  void SetExcused(int page, int row, int column, bool excused);
  void SetWithdrawn(int row, bool withdrawn);
  // A grade number another category holds is left out: each grade number is
  // in one category at most.
  void SetCategory(int index, const GradeCategory& category);
  // Exchanges two student rows whole: names, IDs, marks, every cell and the
  // average.
  void SwapRows(int first, int second);
  // Takes the student out: the rows below move up one, whole (through
  // SwapRows), and the last of them is left empty. The figures are the
  // caller's to work out again.
  void RemoveStudent(int row);
  // Empties the row's names, ID, e-mail and withdrawn mark; its cells stay.
  void ClearNames(int row);
  // Empties the row's grade and points cells and excused marks on every page.
  void ClearCells(int row);

  // The recorder told of each change from now on (none: nullptr). A copy of
  // the class, or a class assigned to it, keeps no recorder of the other.
  void SetRecorder(ChangeRecorder* recorder) { recorder_.to = recorder; }
  ChangeRecorder* Recorder() const { return recorder_.to; }
  // Makes the change's text before (undo) or after (redo) the field's again,
  // through the functions above.
  void Apply(const Change& change, bool undo);
  // The field's text now, as a change of that field gives it.
  std::string TextOf(const Change& change) const;

  // Derived figures, recomputed from the stored data (model/grade_computation.h).
  std::array<float, kRows + 1> studentAverage{};
  std::array<float, kGradeNumbers + 1> classAverage{};
  std::array<double, kGradeNumbers + 1> stdDeviation{};

 private:
  // A recorder pointer that no copy takes over.
  struct RecorderLink {
    RecorderLink() = default;
    RecorderLink(const RecorderLink& /*other*/) {}
    // The class's operator= keeps its own recorder and never assigns this.
    RecorderLink& operator=(const RecorderLink&) = delete;
    ChangeRecorder* to = nullptr;
  };
  // Where a change is: page, row and column as Change numbers them.
  struct Place {
    int page = 0;
    int row = 0;
    int column = 0;
  };
  void Tell(ChangeKind kind, Place at, const std::string& before, const std::string& after) {
    if (recorder_.to != nullptr) {
      recorder_.to->Record({kind, static_cast<std::uint8_t>(at.page),
                            static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column),
                            before, after});
    }
  }
  void RowChanged(int row) { rowRevision_[row] = ++revision_; }
  bool RowEmpty(int row) const;
  void SettingsChanged() { settingsRevision_ = ++revision_; }

  std::array<std::string, kRows + 1> lastName_;   // at most 15 characters
  std::array<std::string, kRows + 1> firstName_;  // at most 15 characters
  std::array<std::string, kRows + 1> studentId_;
  std::array<std::string, kRows + 1> email_;
  CellTable gradeCell_;   // the grade as shown; every computation reads its leading number
  CellTable pointsCell_;  // points as typed, for Points Correct columns
  std::array<GradeColumn, kGradeNumbers + 1> gradeColumn_;
  std::array<std::int16_t, kPages + 1> pageFlag_{};
  std::int16_t gradeDisplay_ = kDisplayPercentage;
  std::array<GradeNumberSet, kRows + 1> excused_{};  // by grade number
  std::array<bool, kRows + 1> withdrawn_{};
  std::array<GradeCategory, kMostCategories + 1> category_;

  std::uint64_t revision_ = 0;
  std::array<std::uint64_t, kRows + 1> rowRevision_{};
  std::uint64_t settingsRevision_ = 0;
  RecorderLink recorder_;
};

// A grade column's settings as one text, and back (false: not such a text).
std::string ColumnSettingsText(const GradeColumn& column);
bool ReadColumnSettingsText(const std::string& text, GradeColumn& column);

// A category as one text, and back (false: not such a text, or one with a
// weight, drop lowest, grade number or name out of range).
std::string CategoryText(const GradeCategory& category);
bool ReadCategoryText(const std::string& text, GradeCategory& category);

// Grade numbers as the teacher types and reads them: "1-6,9".
std::string GradeNumberListText(const GradeNumberSet& numbers);
// false, with why not in problem, for a text that is no such list.
bool ReadGradeNumberList(std::string_view text, GradeNumberSet& numbers, std::string& problem);
// The grade numbers typed for category index, or false with why not in
// problem: a part that is no grade number or range, or a number another
// category holds ("Grade 7 is in Tests").
bool ReadCategoryNumbers(const Gradebook& book, int index, std::string_view text,
                         GradeNumberSet& numbers, std::string& problem);

// A grade column back to the settings every new class starts with: weight 1,
// no description, statistics off, Percentage Correct. The points possible
// stay: a column switched back to Points Correct shows them again.
void ResetGradeColumn(GradeColumn& column);
// Every grade column of the class so.
void SetGradeColumnDefaults(Gradebook& book);

}  // namespace mkt
