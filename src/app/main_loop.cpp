#include "app/main_loop.h"

#include "app/cell_entry.h"
#include "app/main_screen.h"
#include "app/menus.h"
#include "grading/distribution_window.h"
#include "trap/error_trap.h"
#include "ui/keys.h"
#include "ui/line_editor.h"

namespace mkt {

RedrawCode MoveLeft(Console&, GridPosition& g) {
  if (g.cursorColumn == kFirstNameColumn) {
    g.cursorColumn = kLastNameColumn;
  } else if (g.cursorColumn == kFirstGradeScreenColumn) {
    if (g.page > 1) {
      --g.page;
      g.cursorColumn = kLastGradeScreenColumn;
      g.gradeColumn = kColumns;
      return kRedrawPage;
    }
    g.cursorColumn = kFirstNameColumn;
  } else if (g.cursorColumn > kFirstGradeScreenColumn) {
    g.cursorColumn = GradeScreenColumn(g.gradeColumn - 1);
    --g.gradeColumn;
    return kRedrawStatistics;
  }
  return kRedrawNothing;
}

RedrawCode MoveRight(Console&, GridPosition& g) {
  if (g.cursorColumn == kLastNameColumn) {
    g.cursorColumn = kFirstNameColumn;
    return kRedrawNothing;
  }
  if (g.cursorColumn == kFirstNameColumn) {
    g.cursorColumn = kFirstGradeScreenColumn;
    g.gradeColumn = 1;
    return kRedrawStatistics;
  }
  if (g.cursorColumn < kLastGradeScreenColumn) {
    ++g.gradeColumn;
    g.cursorColumn = GradeScreenColumn(g.gradeColumn);
    return kRedrawStatistics;
  }
  if (g.page < kPages) {
    ++g.page;
    g.cursorColumn = kFirstGradeScreenColumn;
    g.gradeColumn = 1;
    return kRedrawPage;
  }
  return kRedrawNothing;
}

RedrawCode MoveUp(Console&, GridPosition& g) {
  RedrawCode result = kRedrawNothing;
  if (g.cursorRow > kFirstGridRow) {
    --g.cursorRow;
  } else {
    if (g.topRow > 0) --g.topRow;
    result = kRedrawGrid;
  }
  return result;
}

RedrawCode MoveDown(Console&, GridPosition& g) {
  RedrawCode result = kRedrawNothing;
  ++g.cursorRow;
  if (g.cursorRow > kLastGridRow) {
    g.cursorRow = kLastGridRow;
    if (g.topRow < kLastTopRow) ++g.topRow;
    result = kRedrawGrid;
  }
  return result;
}

void DispatchKey(Program& program, const std::string& key) {
  // A character the code page cannot hold still opens the field (and is
  // refused there), so the Enter after it closes that field.
  if (OpensField(key)) {
    program.notSaved = true;
    EnterCell(program, key);
    return;
  }
  if (key[0] != '\0' || key.size() < 2) {
    key::BeepUnused(program.console);
    return;
  }
  GridPosition& grid = program.grid;
  auto verticalMove = [&](auto move) {
    UnhighlightCursorCell(program);
    program.redrawCode = move(program.console, program.grid);
    HighlightCursorCell(program);
  };
  auto horizontalMove = [&](auto move) {
    verticalMove(move);
    ShowColumnInfo(program, grid.page, grid.gradeColumn);
  };
  switch (key[1]) {
    case scan::kF1:
      FileMenu(program);
      break;
    case scan::kF2:
      PrintMenu(program);
      break;
    case scan::kF3:
      OptionsMenu(program);
      break;
    case scan::kF4:
      CalendarKey(program);
      break;
    case scan::kF5:
      QuitKey(program);
      break;
    case scan::kF6:
      GradeDistributionKey(program);
      break;
    case scan::kUp:
      verticalMove(MoveUp);
      break;
    case scan::kDown:
      verticalMove(MoveDown);
      break;
    case scan::kLeft:
      horizontalMove(MoveLeft);
      break;
    case scan::kRight:
      horizontalMove(MoveRight);
      break;
    case scan::kHome:
      grid.cursorRow = kFirstGridRow;
      grid.topRow = 0;
      program.redrawCode = kRedrawGrid;
      break;
    case scan::kEnd:
      grid.cursorRow = kLastGridRow;
      grid.topRow = kLastTopRow;
      program.redrawCode = kRedrawGrid;
      break;
    case scan::kPgUp:
    case scan::kPgDn:
      break;
    default:
      key::BeepUnused(program.console);
      break;
  }
}

void MainLoop(Program& program) {
  GridPosition& grid = program.grid;
  DrawMainScreen(program, grid.page, program.currentFileName, grid.topRow);
  grid.cursorColumn = kLastNameColumn;
  grid.cursorRow = kFirstGridRow;
  HighlightCell(program,
                {kLastNameColumn, kFirstGridRow, grid.gradeColumn, std::string(kNameWidth, ' '),
                 std::string(kNameWidth, ' '), std::string(kCellWidth, ' ')});
  Redraw(program);  // a class recovered at start-up is drawn before the first key
  while (!program.quitRequested) {
    program.console.MoveCursor(grid.cursorRow, grid.cursorColumn, 0);
    const std::string key = program.console.PollKey();
    if (key.empty()) {
      program.console.IdleWait();  // nobody is typing: sleep until a key comes
    } else {
      // Every key's action is one action for the error trap, which may end it.
      RunAction(program, [&] { DispatchKey(program, key); });
    }
    Redraw(program);
  }
}

}  // namespace mkt
