#include "app/undo_keys.h"

#include <bitset>
#include <span>

#include "app/main_screen.h"
#include "filing/load_save.h"
#include "model/grade_computation.h"
#include "ui/keys.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

bool IsCell(const Change& change) {
  return change.kind == ChangeKind::kGrade || change.kind == ChangeKind::kPoints ||
         change.kind == ChangeKind::kExcused;
}

bool IsName(const Change& change) {
  return change.kind == ChangeKind::kLastName || change.kind == ChangeKind::kFirstName;
}

// The name or grade cell a cell entry changed; nullptr for any other step.
const Change* EnteredCell(const Program& program, int step) {
  if (!program.openClass.history.StepName(step).empty()) return nullptr;
  for (const Change& change : program.openClass.history.StepChanges(step)) {
    if (IsCell(change) || IsName(change)) return &change;
  }
  return nullptr;
}

// Only the figures the step's changes reach are worked out again, so an
// undo costs what the change cost.
void RecomputeFigures(Gradebook& book, std::span<const Change> changes) {
  std::bitset<kRows + 1> rows;
  std::bitset<kGradeNumbers + 1> numbers;
  for (const Change& change : changes) {
    if (IsCell(change)) {
      rows.set(change.row);
      numbers.set(GradeNumber(change.page, change.column));
    } else if (change.kind == ChangeKind::kSwapRows) {
      rows.set(change.row);
      rows.set(change.column);
    } else if (change.kind == ChangeKind::kColumn) {
      rows.set();  // a weight reaches every student's average
      numbers.set(change.column);
    } else if (change.kind == ChangeKind::kCategory) {
      rows.set();
    } else if (change.kind == ChangeKind::kWithdrawn) {
      numbers.set();  // the student leaves or joins every column's figures
    }
  }
  for (int n = 1; n <= kGradeNumbers; ++n) {
    if (!numbers[n]) continue;
    const int page = (n - 1) / kColumns + 1;
    const int column = (n - 1) % kColumns + 1;
    UpdateClassAverage(book, page, column);
    if (book.Column(n).statisticsOn == 1) {
      UpdateStdDeviation(book, page, column);
    } else {
      book.stdDeviation[n] = 0.0;
    }
  }
  for (int row = 1; row <= kRows; ++row) {
    if (rows[row]) UpdateStudentAverage(book, row);
  }
}

// The cursor onto the cell, its page and rows shown.
void GoToCell(Program& program, const Change& change) {
  GridPosition& grid = program.view.grid;
  const int row = change.row;
  if (row <= grid.topRow || row > grid.topRow + kGridRows) {
    grid.topRow = row > kGridRows ? kLastTopRow : 0;
  }
  grid.cursorRow = kFirstGridRow + row - grid.topRow - 1;
  if (change.kind == ChangeKind::kLastName) {
    grid.cursorColumn = kLastNameColumn;
  } else if (change.kind == ChangeKind::kFirstName) {
    grid.cursorColumn = kFirstNameColumn;
  } else {
    grid.page = change.page;
    grid.gradeColumn = change.column;
    grid.cursorColumn = GradeScreenColumn(change.column);
  }
}

void ShowStep(Program& program, int step, bool undone) {
  RecomputeFigures(program.openClass.book, program.openClass.history.StepChanges(step));
  // New File and New Period take the class's files along.
  if (const StepFiles* files = program.openClass.history.FilesOf(step)) {
    FollowStepFiles(program.openClass, program.screen, *files, undone);
  }
  program.openClass.notSaved = !program.openClass.history.AtSaved();
  UnhighlightCursorCell(program);
  if (const Change* cell = EnteredCell(program, step)) GoToCell(program, *cell);
  // The page heading, names, grid, the column's settings and the statistics
  // line: any of them may show what the step changed.
  program.view.redrawCode = kRedrawPage;
  Redraw(program);
  program.view.redrawCode = kRedrawGrid;
  Redraw(program);
  ShowColumnInfo(program, program.view.grid.page, program.view.grid.gradeColumn);
  program.view.redrawCode = kRedrawStatistics;
  ShowStatus(program.screen.console, (undone ? "Undone: " : "Redone: ") + StepText(program, step));
  SelectNormal(program);
  program.view.statusNoted = true;
}

}  // namespace

std::string StepText(const Program& program, int step) {
  const std::string& name = program.openClass.history.StepName(step);
  if (!name.empty()) return name;
  const Change* cell = EnteredCell(program, step);
  if (cell == nullptr) return "a change";
  const std::string row = std::to_string(cell->row);
  if (cell->kind == ChangeKind::kLastName) return "last name of row " + row;
  if (cell->kind == ChangeKind::kFirstName) return "first name of row " + row;
  const std::string& student = program.openClass.book.LastName(cell->row);
  return "g" + std::to_string(GradeNumber(cell->page, cell->column)) + " of " +
         (student.empty() ? "row " + row : student);
}

void UndoKey(Program& program) {
  const int step = program.openClass.history.Undo(program.openClass.book);
  if (step < 0) return key::BeepUnused(program.screen.console);
  ShowStep(program, step, true);
}

void RedoKey(Program& program) {
  const int step = program.openClass.history.Redo(program.openClass.book);
  if (step < 0) return key::BeepUnused(program.screen.console);
  ShowStep(program, step, false);
}

}  // namespace mkt
