#include "grading/class_maintenance.h"

#include <algorithm>
#include <string>
#include <utility>

#include "codepage/letters.h"
#include "model/grade_computation.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

RedrawCode ShowAsNewFile(Program& program) {
  program.currentFileName.clear();
  // The class cleared away is free for another program to load.
  program.classLock.Release();
  ShowFileStatus(program.console, program.currentFileName);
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

RedrawCode NewFile(Program& program) {
  if (program.currentFileName.empty() && !program.rosterChanged) return ClearEntries(program);
  const Answer answer = AskYesNo(program.console, program.settings.colors,
                                 "Keep the Current Class List (y/n)? ", "New File ");
  if (answer == Answer::kNo) return ClearEntries(program);
  if (answer == Answer::kYes) {
    program.notSaved = true;
    const RedrawCode redraw = ClearGrades(program);
    // The grades come back with an undo, the file name does not: no undo
    // leads back to the class in its files.
    program.history.ForgetSaved();
    return redraw;
  }
  return kRedrawNothing;
}

RedrawCode ClearEntries(Program& program) {
  ShowStatus(program.console, "Clearing Entries...");
  Gradebook& book = program.book;
  book.SetGradeDisplay(kDisplayPercentage);
  program.grid.topRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    book.ClearNames(row);
    UpdateStudentAverage(book, row);
  }
  for (int index = 1; index <= kMostCategories; ++index) book.SetCategory(index, {});
  const RedrawCode redraw = ClearGrades(program);
  // An emptied class begins a history of its own.
  program.history.Reset();
  return redraw;
}

RedrawCode ClearGrades(Program& program) {
  ShowStatus(program.console, "Clearing Grades...");
  Gradebook& book = program.book;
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
  return ShowAsNewFile(program);
}

void AlphabetizeRoster(Program& program) {
  if (AskYesNo(program.console, program.settings.colors, "Alphabetize the class list? (y/n)",
               "Query") != Answer::kYes) {
    return;
  }
  SortRows(program.book);
  program.notSaved = true;
}

}  // namespace mkt
