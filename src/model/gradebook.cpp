/*
 * Holds the changes made to a class in memory and the undo and redo path through them. A setter
 * returns at once if the value is already there; otherwise it tells the recorder the old and new
 * text, stores the value, then raises the revision and stamps the row or the settings. Row swaps,
 * clearing and removal are built on the same telling and stamping, so a recorder can replay them
 * as a series of changes. Apply sends a recorded change back through the setters, and ChangeFits
 * tests a change's numbers and texts before it is used as an index or value.
 */
#include "model/gradebook.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "model/field_lengths.h"
#include "numbers/number_text.h"

namespace mkt {

// The columns start with weight 0 and score type 0, so setting the defaults is a real change for
// each of the 48 columns: a new class begins at revision 48, with its rows still at 0.
Gradebook::Gradebook() {
  SetGradeColumnDefaults(*this);
}

Gradebook& Gradebook::operator=(const Gradebook& other) {
  if (this == &other) return *this;
  // Going past both counters means a revision remembered from either class can't match the result:
  // own 120 and other 90 give 121.
  const std::uint64_t revision = std::max(revision_, other.revision_);
  lastName_ = other.lastName_;
  firstName_ = other.firstName_;
  studentId_ = other.studentId_;
  email_ = other.email_;
  gradeCell_ = other.gradeCell_;
  pointsCell_ = other.pointsCell_;
  gradeColumn_ = other.gradeColumn_;
  pageFlag_ = other.pageFlag_;
  gradeDisplay_ = other.gradeDisplay_;
  excused_ = other.excused_;
  withdrawn_ = other.withdrawn_;
  category_ = other.category_;
  studentAverage = other.studentAverage;
  classAverage = other.classAverage;
  stdDeviation = other.stdDeviation;
  revision_ = revision + 1;
  rowRevision_.fill(revision_);
  settingsRevision_ = revision_;
  // Told last, when the new contents are in place, and as one event instead of a Record call per
  // field. The recorder is this object's own, since the link isn't assigned.
  if (recorder_.to != nullptr) recorder_.to->ClassReplaced();
  return *this;
}

void Gradebook::SetLastName(int row, const std::string& text) {
  if (lastName_[row] == text) return;
  // Must come before the assignment: the stored field itself is passed as the text before, and
  // afterwards both texts would be the new one.
  Tell(ChangeKind::kLastName, {0, row, 0}, lastName_[row], text);
  lastName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetFirstName(int row, const std::string& text) {
  if (firstName_[row] == text) return;
  Tell(ChangeKind::kFirstName, {0, row, 0}, firstName_[row], text);
  firstName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetStudentId(int row, const std::string& text) {
  if (studentId_[row] == text) return;
  Tell(ChangeKind::kStudentId, {0, row, 0}, studentId_[row], text);
  studentId_[row] = text;
  RowChanged(row);
}

void Gradebook::SetEmail(int row, const std::string& text) {
  if (email_[row] == text) return;
  Tell(ChangeKind::kEmail, {0, row, 0}, email_[row], text);
  email_[row] = text;
  RowChanged(row);
}

void Gradebook::SetGrade(int page, int row, int column, const std::string& text) {
  std::string& cell = gradeCell_[page][row][column];
  if (cell == text) return;
  // The mark goes first, as its own change. Undone in reverse order, the grade is emptied before
  // the cell is excused again. An empty text leaves the mark alone, which also keeps SetExcused
  // and SetGrade from calling each other endlessly.
  if (!text.empty()) SetExcused(page, row, column, false);
  Tell(ChangeKind::kGrade, {page, row, column}, cell, text);
  cell = text;
  RowChanged(row);
}

void Gradebook::SetPoints(int page, int row, int column, const std::string& text) {
  std::string& cell = pointsCell_[page][row][column];
  if (cell == text) return;
  if (!text.empty()) SetExcused(page, row, column, false);
  Tell(ChangeKind::kPoints, {page, row, column}, cell, text);
  cell = text;
  RowChanged(row);
}

void Gradebook::SetColumn(int number, const GradeColumn& settings) {
  if (gradeColumn_[number] == settings) return;
  // Tell tests the recorder too; this test saves building the two settings texts when nobody
  // listens.
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kColumn, {0, 0, number}, ColumnSettingsText(gradeColumn_[number]),
         ColumnSettingsText(settings));
  }
  gradeColumn_[number] = settings;
  SettingsChanged();
}

void Gradebook::SetPageFlag(int page, std::int16_t flag) {
  if (pageFlag_[page] == flag) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kPageFlag, {page, 0, 0}, std::to_string(pageFlag_[page]),
         std::to_string(flag));
  }
  pageFlag_[page] = flag;
  SettingsChanged();
}

void Gradebook::SetGradeDisplay(std::int16_t display) {
  if (gradeDisplay_ == display) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kGradeDisplay, {0, 0, 0}, std::to_string(gradeDisplay_),
         std::to_string(display));
  }
  gradeDisplay_ = display;
  SettingsChanged();
}

void Gradebook::SetExcused(int page, int row, int column, bool excused) {
  // Marks are kept per row by grade number, not by page and column: page 2, column 3 is (2 - 1) *
  // 8 + 3 = 11.
  const int number = GradeNumber(page, column);
  if (excused_[row][number] == excused) return;
  // The cell is emptied while the mark is still off, so the recorder hears grade, points, then
  // mark. Undoing in reverse takes the mark off before the old grade returns.
  if (excused) {
    SetGrade(page, row, column, "");
    SetPoints(page, row, column, "");
  }
  Tell(ChangeKind::kExcused, {page, row, column}, excused ? "0" : "1", excused ? "1" : "0");
  excused_[row][number] = excused;
  RowChanged(row);
}

void Gradebook::SetWithdrawn(int row, bool withdrawn) {
  if (withdrawn_[row] == withdrawn) return;
  Tell(ChangeKind::kWithdrawn, {0, row, 0}, withdrawn ? "0" : "1", withdrawn ? "1" : "0");
  withdrawn_[row] = withdrawn;
  RowChanged(row);
}

void Gradebook::SetCategory(int index, const GradeCategory& category) {
  GradeCategory taken = category;
  // Bit 0 stands for no grade number; left set, it would make CategoriesInUse report a category
  // that holds none.
  taken.numbers[0] = false;
  // Numbers held elsewhere are dropped from the new set, not taken from their holder. If category
  // 1 holds 1-6, setting category 2 to 5-9 stores 7-9. To move a number, take it out of its old
  // category first.
  for (int other = 1; other <= kMostCategories; ++other) {
    if (other != index) taken.numbers &= ~category_[other].numbers;
  }
  // Compared after the trimming, so a request that differs only in numbers held elsewhere counts
  // as no change.
  if (category_[index] == taken) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kCategory, {0, 0, index}, CategoryText(category_[index]), CategoryText(taken));
  }
  category_[index] = taken;
  SettingsChanged();
}

// The first match is the only one, because SetCategory keeps the sets apart.
int Gradebook::CategoryOf(int gradeNumber) const {
  for (int index = 1; index <= kMostCategories; ++index) {
    if (category_[index].numbers[gradeNumber]) return index;
  }
  return 0;
}

bool Gradebook::CategoriesInUse() const {
  for (int index = 1; index <= kMostCategories; ++index) {
    if (category_[index].numbers.any()) return true;
  }
  return false;
}

void Gradebook::SwapRows(int first, int second) {
  if (first == second) return;
  // A swap is recorded as one change with no texts; the second row travels in the column field.
  Tell(ChangeKind::kSwapRows, {0, first, second}, {}, {});
  std::swap(lastName_[first], lastName_[second]);
  std::swap(firstName_[first], firstName_[second]);
  std::swap(studentId_[first], studentId_[second]);
  std::swap(email_[first], email_[second]);
  std::swap(excused_[first], excused_[second]);
  std::swap(withdrawn_[first], withdrawn_[second]);
  std::swap(studentAverage[first], studentAverage[second]);
  for (int page = 1; page <= kPages; ++page) {
    std::swap(gradeCell_[page][first], gradeCell_[page][second]);
    std::swap(pointsCell_[page][first], pointsCell_[page][second]);
  }
  // Each row gets its own revision: from 10, first is stamped 11 and second 12.
  RowChanged(first);
  RowChanged(second);
}

// Marks and IDs count as content, so a row without a name may still be in use. The derived average
// isn't looked at.
bool Gradebook::RowEmpty(int row) const {
  if (RowHasIds(row) || !lastName_[row].empty() || !firstName_[row].empty() || withdrawn_[row] ||
      excused_[row].any()) {
    return false;
  }
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!gradeCell_[page][row][column].empty() || !pointsCell_[page][row][column].empty()) {
        return false;
      }
    }
  }
  return true;
}

void Gradebook::RemoveStudent(int row) {
  // Empty rows at the end stay where they are: moving them up changes nothing.
  int last = kRows;
  while (last > row && RowEmpty(last)) --last;
  // Neighbour swaps carry the student down to the last used row while the others keep their order.
  // Removing row 3 with 5 the last in use swaps 3 with 4, then 4 with 5, and clears row 5.
  for (int below = row; below < last; ++below) SwapRows(below, below + 1);
  ClearNames(last);
  ClearCells(last);
}

void Gradebook::ClearNames(int row) {
  SetLastName(row, "");
  SetFirstName(row, "");
  SetStudentId(row, "");
  SetEmail(row, "");
  SetWithdrawn(row, false);
}

void Gradebook::ClearCells(int row) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      SetGrade(page, row, column, "");
      SetPoints(page, row, column, "");
      // Needed besides the two calls above, since setting an empty text doesn't lift an excused
      // mark.
      SetExcused(page, row, column, false);
    }
  }
}

namespace {

// Reads the leading number and ignores what follows: "12x" gives 12. A text with no leading
// number, or one too large such as "40000", gives 0.
std::int16_t NumberOf(const std::string& text) {
  std::int16_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool InRange(int value, int lowest, int highest) {
  return value >= lowest && value <= highest;
}

}  // namespace

// Works through the setters, so undo and redo also raise the revision, and a recorder that is set
// hears of them. The change's numbers are used as indexes unchecked; ChangeFits tests them.
void Gradebook::Apply(const Change& change, bool undo) {
  const std::string& text = undo ? change.before : change.after;
  switch (change.kind) {
    case ChangeKind::kLastName:
      return SetLastName(change.row, text);
    case ChangeKind::kFirstName:
      return SetFirstName(change.row, text);
    case ChangeKind::kGrade:
      return SetGrade(change.page, change.row, change.column, text);
    case ChangeKind::kPoints:
      return SetPoints(change.page, change.row, change.column, text);
    case ChangeKind::kColumn: {
      GradeColumn column;
      // A text that can't be read leaves the column as it is.
      if (ReadColumnSettingsText(text, column)) SetColumn(change.column, column);
      return;
    }
    case ChangeKind::kPageFlag:
      return SetPageFlag(change.page, NumberOf(text));
    case ChangeKind::kGradeDisplay:
      return SetGradeDisplay(NumberOf(text));
    case ChangeKind::kSwapRows:
      // Swapping the same two rows again restores them, so undo and redo are the same call.
      return SwapRows(change.row, change.column);
    case ChangeKind::kStudentId:
      return SetStudentId(change.row, text);
    case ChangeKind::kEmail:
      return SetEmail(change.row, text);
    case ChangeKind::kExcused:
      return SetExcused(change.page, change.row, change.column, text == "1");
    case ChangeKind::kWithdrawn:
      return SetWithdrawn(change.row, text == "1");
    case ChangeKind::kCategory: {
      GradeCategory category;
      if (ReadCategoryText(text, category)) SetCategory(change.column, category);
      return;
    }
  }
}

std::string Gradebook::TextOf(const Change& change) const {
  switch (change.kind) {
    case ChangeKind::kLastName:
      return lastName_[change.row];
    case ChangeKind::kFirstName:
      return firstName_[change.row];
    case ChangeKind::kGrade:
      return gradeCell_[change.page][change.row][change.column];
    case ChangeKind::kPoints:
      return pointsCell_[change.page][change.row][change.column];
    case ChangeKind::kColumn:
      return ColumnSettingsText(gradeColumn_[change.column]);
    case ChangeKind::kPageFlag:
      return std::to_string(pageFlag_[change.page]);
    case ChangeKind::kGradeDisplay:
      return std::to_string(gradeDisplay_);
    case ChangeKind::kSwapRows:
      // Matches the empty texts a swap is recorded with.
      return {};
    case ChangeKind::kStudentId:
      return studentId_[change.row];
    case ChangeKind::kEmail:
      return email_[change.row];
    case ChangeKind::kExcused:
      return excused_[change.row][GradeNumber(change.page, change.column)] ? "1" : "0";
    case ChangeKind::kWithdrawn:
      return withdrawn_[change.row] ? "1" : "0";
    case ChangeKind::kCategory:
      return CategoryText(category_[change.column]);
  }
  return {};
}

bool ChangeFits(const Change& change) {
  const int kind = static_cast<int>(change.kind);
  // Tested on the plain number, before the kind is used to choose a case.
  if (kind < 1 || kind > kLastChangeKind) return false;
  const bool page = InRange(change.page, 1, kPages);
  const bool row = InRange(change.row, 1, kRows);
  const bool column = InRange(change.column, 1, kColumns);
  const auto textsUpTo = [&](std::size_t most) {
    return change.before.size() <= most && change.after.size() <= most;
  };
  constexpr std::size_t kLongestText = 255;
  // Stricter than Apply, which takes any text but "1" as no mark.
  const auto mark = [&] {
    return (change.before == "0" || change.before == "1") &&
           (change.after == "0" || change.after == "1");
  };
  switch (change.kind) {
    case ChangeKind::kLastName:
    case ChangeKind::kFirstName:
    case ChangeKind::kStudentId:
    case ChangeKind::kEmail:
      return row && textsUpTo(kLongestText);
    case ChangeKind::kGrade:
    case ChangeKind::kPoints:
      return page && row && column && textsUpTo(kLongestText);
    case ChangeKind::kColumn: {
      GradeColumn ignored;
      // Here column is a grade number up to 48, not a screen column up to 8, so the shared column
      // test doesn't serve.
      return InRange(change.column, 1, kGradeNumbers) && textsUpTo(kLongestText) &&
             ReadColumnSettingsText(change.before, ignored) &&
             ReadColumnSettingsText(change.after, ignored);
    }
    case ChangeKind::kPageFlag:
      // Six characters hold the longest 16-bit number, "-32768".
      return page && textsUpTo(6);
    case ChangeKind::kGradeDisplay:
      return textsUpTo(6);
    case ChangeKind::kSwapRows:
      // Column is the second row here, so it may reach 40. Equal rows are refused because SwapRows
      // would do nothing with them.
      return row && InRange(change.column, 1, kRows) && change.row != change.column && textsUpTo(0);
    case ChangeKind::kExcused:
      return page && row && column && mark();
    case ChangeKind::kWithdrawn:
      return row && mark();
    case ChangeKind::kCategory: {
      GradeCategory ignored;
      return InRange(change.column, 1, kMostCategories) && textsUpTo(kLongestText) &&
             ReadCategoryText(change.before, ignored) && ReadCategoryText(change.after, ignored);
    }
  }
  return false;
}

// Changes only the settings passed in; a class takes them over through SetColumn.
void ResetGradeColumn(GradeColumn& column) {
  column.weight = 1;
  column.description.clear();
  column.statisticsOn = 0;
  column.scoreType = kPercentageCorrect;
}

void SetGradeColumnDefaults(Gradebook& book) {
  for (int n = 1; n <= kGradeNumbers; ++n) {
    // Works on a copy because Column gives const access. SetColumn then stamps and records only
    // the columns that differ from the defaults.
    GradeColumn column = book.Column(n);
    ResetGradeColumn(column);
    book.SetColumn(n, column);
  }
}

}  // namespace mkt
