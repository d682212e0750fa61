#include "app/cell_entry.h"

#include <cctype>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "codepage/letters.h"
#include "grading/grade_computation.h"
#include "grading/letter_grades.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

bool EditAtCursor(Program& program, std::string& text, const std::string& key, int maxLength,
                  int numeric, const FieldRules& rules = {}) {
  return StartFieldEdit(program.console, program.grid.cursorColumn, program.grid.cursorRow, text,
                        key, maxLength, numeric, program.settings.displayType, rules);
}

// Letters typed in a Letter Grade column are stored as fixed percentages.
void ApplyLetterRule(Program& program, std::string& cell, const std::string& old,
                     std::string typed) {
  if (typed == old) {
    cell = old;
    return;
  }
  typed = UpperAscii(typed);
  if (typed.empty() || typed == kIncomplete) {
    cell = typed;
    return;
  }
  for (const LetterGrade& grade : kLetterGrades) {
    if (typed == grade.letter) {
      cell = grade.stored;
      return;
    }
  }
  cell = old;
  ShowProblem(program.console, program.settings.colors, problem::kInvalidGrade);
}

void EnterGrade(Program& program, const std::string& key) {
  Gradebook& book = program.book;
  GridPosition& grid = program.grid;
  const int s = grid.StudentRow();
  const int c = grid.gradeColumn;
  const int p = grid.page;
  const GradeColumn& column = book.gradeColumn[GradeNumber(p, c)];
  std::string& cell = book.gradeCell[p][s][c];

  if (column.scoreType == kPointsCorrect) {
    // A grade typed before the column took points is no empty field: it is
    // only replaced after the question.
    std::string& points = book.pointsCell[p][s][c];
    const bool gradeWithoutPoints = points.empty() && !cell.empty();
    std::string text = gradeWithoutPoints ? cell : points;
    const bool edited = EditAtCursor(program, text, key, kCellWidth, 1, kGradeRules);
    if (edited || !gradeWithoutPoints) {
      points = text;
      cell = PercentFromPoints(points, column.pointsPossible);
    }
  } else if (column.scoreType == kLetterGrade) {
    const std::string old = cell;
    std::string typed = old;
    EditAtCursor(program, typed, key, 1, 0);
    ApplyLetterRule(program, cell, old, typed);
  } else {
    std::string text = cell;
    EditAtCursor(program, text, key, kCellWidth, 1, kGradeRules);
    cell = text;
  }

  book.pageFlag[p] = 1;
  // The deviation reads the class average, so it comes after it.
  UpdateClassAverage(book, p, c);
  UpdateStudentAverage(book, s);
  if (column.statisticsOn == 1) UpdateStdDeviation(book, p, c);
  program.redrawCode = kRedrawStatistics;
  Redraw(program);
  UnhighlightCursorCell(program);
  program.redrawCode = MoveDown(program.console, program.grid);
  HighlightCursorCell(program);
  Redraw(program);
}

}  // namespace

void EnterCell(Program& program, const std::string& typedKey) {
  GridPosition& grid = program.grid;
  Roster& roster = program.book.roster;
  const int s = grid.StudentRow();
  if (grid.OnLastName()) {
    std::string text = roster.lastName[s];
    EditAtCursor(program, text, typedKey, kNameWidth, 0, kLastNameRules);
    roster.lastName[s] = text;
    UnhighlightCursorCell(program);
    program.redrawCode = MoveRight(program.console, program.grid);
    HighlightCursorCell(program);
    ShowColumnInfo(program, grid.page, grid.gradeColumn);
    program.rosterChanged = true;
  } else if (grid.OnFirstName()) {
    std::string text = roster.firstName[s];
    EditAtCursor(program, text, typedKey, kNameWidth, 0, kTextRules);
    roster.firstName[s] = text;
    UnhighlightCursorCell(program);
    MoveLeft(program.console, program.grid);
    program.redrawCode = MoveDown(program.console, program.grid);
    HighlightCursorCell(program);
    program.rosterChanged = true;
  } else {
    EnterGrade(program, typedKey);
  }
}

}  // namespace mkt
