#include "grading/class_maintenance.h"

#include <algorithm>
#include <string>
#include <utility>

#include "codepage/letters.h"
#include "grading/grade_computation.h"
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

// A student row is the names, the average and the row's cells on every page.
void ExchangeRows(Gradebook& book, int i, int j) {
  std::swap(book.roster.lastName[i], book.roster.lastName[j]);
  std::swap(book.roster.firstName[i], book.roster.firstName[j]);
  std::swap(book.studentAverage[i], book.studentAverage[j]);
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      std::swap(book.gradeCell[page][i][column], book.gradeCell[page][j][column]);
      std::swap(book.pointsCell[page][i][column], book.pointsCell[page][j][column]);
    }
  }
}

// Every pair of rows in use, exchanged whenever the row at i sorts before the
// row at j. Rows without a last name never move.
void SortRows(Gradebook& book) {
  const Roster& roster = book.roster;
  for (int i = 1; i <= kRows; ++i) {
    if (roster.lastName[i].empty()) continue;
    for (int j = 1; j <= kRows; ++j) {
      if (roster.lastName[j].empty()) continue;
      if (SortsBefore(roster.lastName[i], roster.lastName[j])) {
        ExchangeRows(book, i, j);
      } else if (roster.lastName[i] == roster.lastName[j] &&
                 SortsBefore(roster.firstName[i], roster.firstName[j])) {
        ExchangeRows(book, i, j);
      }
    }
  }
}

}  // namespace

RedrawCode NewFile(Program& program) {
  if (program.currentFileName.empty() && !program.rosterChanged) return ClearEntries(program);
  const Answer answer = AskYesNo(program.console, "Keep the Current Class List (y/n)? ",
                                 "New File ", program.settings.displayType);
  if (answer == Answer::kNo) return ClearEntries(program);
  if (answer == Answer::kYes) {
    program.notSaved = true;
    return ClearGrades(program);
  }
  return kRedrawNothing;
}

RedrawCode ClearEntries(Program& program) {
  ShowStatus(program.console, "Clearing Entries...");
  Gradebook& book = program.book;
  book.gradeDisplay = kDisplayPercentage;
  program.grid.topRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    book.roster.lastName[row].clear();
    book.roster.firstName[row].clear();
    UpdateStudentAverage(book, row);
  }
  return ClearGrades(program);
}

RedrawCode ClearGrades(Program& program) {
  ShowStatus(program.console, "Clearing Grades...");
  Gradebook& book = program.book;
  for (int row = 1; row <= kRows; ++row) {
    for (int page = 1; page <= kPages; ++page) {
      for (int column = 1; column <= kColumns; ++column) {
        book.gradeCell[page][row][column].clear();
        book.pointsCell[page][row][column].clear();
      }
      for (int column = 1; column <= kColumns; ++column) UpdateClassAverage(book, page, column);
    }
    UpdateStudentAverage(book, row);
  }
  for (int n = 1; n <= kGradeNumbers; ++n) ResetGradeColumn(book.gradeColumn[n]);
  return ShowAsNewFile(program);
}

void AlphabetizeRoster(Program& program) {
  if (AskYesNo(program.console, "Alphabetize the class list? (y/n)", "Query",
               program.settings.displayType) != Answer::kYes) {
    return;
  }
  SortRows(program.book);
  program.notSaved = true;
}

}  // namespace mkt
