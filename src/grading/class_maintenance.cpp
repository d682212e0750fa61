#include "grading/class_maintenance.h"

#include <algorithm>
#include <string>
#include <utility>

#include "codepage/letters.h"
#include "fileaccess/paths.h"
#include "filing/load_save.h"
#include "model/grade_computation.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

RedrawCode ShowAsNewFile(OpenClass& openClass, ScreenContext& screen) {
  LeaveClassFiles(openClass, screen, std::string());
  return kRedrawGrid;
}

// Each character as the plain capital it sorts under (accents dropped).
std::string SortLetters(std::string text) {
  for (char& c : text) c = SortLetter(c);
  return text;
}

// An accented letter sorts beside its plain letter; names that differ only
// in accents then go by character code.
bool SortsBefore(const std::string& a, const std::string& b) {
  const std::string plainA = SortLetters(a);
  const std::string plainB = SortLetters(b);
  if (plainA != plainB) return CodeOrderBefore(plainA, plainB);
  return CodeOrderBefore(UpperAscii(a), UpperAscii(b));
}

// Every pair of rows in use, exchanged whenever the row at i sorts before the
// row at j. Rows without a last name never move.
void SortRows(Gradebook& book) {
  for (int i = 1; i <= kRows; ++i) {
    if (!book.RowInUse(i)) continue;
    for (int j = 1; j <= kRows; ++j) {
      if (!book.RowInUse(j)) continue;
      if (SortsBefore(book.LastName(i), book.LastName(j))) {
        book.SwapRows(i, j);
      } else if (book.LastName(i) == book.LastName(j) &&
                 SortsBefore(book.FirstName(i), book.FirstName(j))) {
        book.SwapRows(i, j);
      }
    }
  }
}

}  // namespace

RedrawCode NewFile(OpenClass& openClass, MainView& view, ScreenContext& screen) {
  if (openClass.currentFileName.empty() && !openClass.rosterChanged) {
    return ClearEntries(openClass, view, screen);
  }
  const Answer answer =
      AskYesNo(screen.console, screen.colors, "Keep the Current Class List (y/n)? ", "New File ");
  if (answer == Answer::kNo) return ClearEntries(openClass, view, screen);
  if (answer == Answer::kYes) {
    openClass.notSaved = true;
    return ClearGrades(openClass, screen);
  }
  return kRedrawNothing;
}

RedrawCode NewPeriod(OpenClass& openClass, ScreenContext& screen) {
  // The period follows the class's file: a class never saved has none.
  if (openClass.currentFileName.empty()) {
    key::BeepUnused(screen.console);
    return kRedrawNothing;
  }
  const std::string period = AskQuery(
      screen.console, screen.colors, {"Enter Grading Period (1-8): ", 1, "12345678", "New Period"});
  if (period.empty()) return kRedrawNothing;
  ShowStatus(screen.console, "Clearing Grades...");
  Gradebook& book = openClass.book;
  for (int row = 1; row <= kRows; ++row) book.ClearCells(row);
  RecomputeAllFigures(book);
  std::string path = openClass.currentFileName;
  path.back() = period[0];
  // A file of that period whose name differs only in letter case is the one.
  LeaveClassFiles(openClass, screen, ResolvePathIgnoringCase(path));
  openClass.notSaved = true;
  return kRedrawGrid;
}

RedrawCode ClearEntries(OpenClass& openClass, MainView& view, ScreenContext& screen) {
  ShowStatus(screen.console, "Clearing Entries...");
  Gradebook& book = openClass.book;
  book.SetGradeDisplay(kDisplayPercentage);
  view.grid.topRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    book.ClearNames(row);
    UpdateStudentAverage(book, row);
  }
  for (int index = 1; index <= kMostCategories; ++index) book.SetCategory(index, {});
  const RedrawCode redraw = ClearGrades(openClass, screen);
  // An emptied class begins a history of its own.
  openClass.history.Reset();
  return redraw;
}

RedrawCode ClearGrades(OpenClass& openClass, ScreenContext& screen) {
  ShowStatus(screen.console, "Clearing Grades...");
  Gradebook& book = openClass.book;
  for (int row = 1; row <= kRows; ++row) {
    book.ClearCells(row);
    for (int page = 1; page <= kPages; ++page) {
      for (int column = 1; column <= kColumns; ++column) UpdateClassAverage(book, page, column);
    }
    UpdateStudentAverage(book, row);
  }
  for (int n = 1; n <= kGradeNumbers; ++n) {
    GradeColumn column = book.Column(n);
    ResetGradeColumn(column);
    book.SetColumn(n, column);
  }
  return ShowAsNewFile(openClass, screen);
}

void AlphabetizeRoster(OpenClass& openClass, ScreenContext& screen) {
  if (AskYesNo(screen.console, screen.colors, "Alphabetize the class list? (y/n)", "Query") !=
      Answer::kYes) {
    return;
  }
  SortRows(openClass.book);
  openClass.notSaved = true;
}

}  // namespace mkt
