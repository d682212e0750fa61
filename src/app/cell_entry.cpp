#include "app/cell_entry.h"

#include <cctype>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "grading/grade_computation.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

void EditAtCursor(Program& program, std::string& text, const std::string& key, int maxLength,
                  int numeric, const std::string& refused = {}) {
  StartFieldEdit(program.console, program.grid.cursorColumn, program.grid.cursorRow, text, key,
                 maxLength, numeric, program.settings.displayType, refused);
}

// Letters typed in a Letter Grade column are stored as fixed percentages.
void ApplyLetterRule(Program& program, std::string& cell, const std::string& old,
                     std::string typed) {
  if (typed == old) {
    cell = old;
    return;
  }
  for (char& ch : typed) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  static const struct {
    const char* letter;
    const char* stored;
  } kLetters[] = {{"A", "95"}, {"B", "85"}, {"C", "75"}, {"D", "65"},
                  {"F", "55"}, {"I", "I"},  {"", ""}};
  for (const auto& entry : kLetters) {
    if (typed == entry.letter) {
      cell = entry.stored;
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
    std::string points = book.pointsCell[p][s][c];
    EditAtCursor(program, points, key, 4, 1);
    book.pointsCell[p][s][c] = points;
    cell = PercentFromPoints(points, column.pointsPossible);
  } else if (column.scoreType == kLetterGrade) {
    const std::string old = cell;
    std::string typed = old;
    EditAtCursor(program, typed, key, 1, 0);
    ApplyLetterRule(program, cell, old, typed);
  } else {
    std::string text = cell;
    EditAtCursor(program, text, key, 4, 1);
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
  if (grid.cursorColumn < 20) {
    std::string text = roster.lastName[s];
    EditAtCursor(program, text, typedKey, 15, 0, kRefusedInFileTexts);
    roster.lastName[s] = text;
    UnhighlightCursorCell(program);
    program.redrawCode = MoveRight(program.console, program.grid);
    HighlightCursorCell(program);
    ShowColumnInfo(program, grid.page, grid.gradeColumn);
    program.rosterChanged = 1;
  } else if (grid.cursorColumn < 40) {
    std::string text = roster.firstName[s];
    EditAtCursor(program, text, typedKey, 15, 0, kRefusedInFileTexts);
    roster.firstName[s] = text;
    UnhighlightCursorCell(program);
    MoveLeft(program.console, program.grid);
    program.redrawCode = MoveDown(program.console, program.grid);
    HighlightCursorCell(program);
    program.rosterChanged = 1;
  } else {
    EnterGrade(program, typedKey);
  }
}

}  // namespace mkt
