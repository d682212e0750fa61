#include "app/main_loop.h"

#include "app/cell_entry.h"
#include "app/main_screen.h"
#include "app/menus.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

// A held-down Up or Down key must not queue up moves; any other key typed
// ahead (grades pasted after an Enter) is kept.
void DiscardWaitingVerticalMoves(Console& console) {
  console.DiscardWaitingKeys([](const std::string& key) {
    return key == ExtendedKey(scan::kUp) || key == ExtendedKey(scan::kDown);
  });
}

void BeepForUnusedKey(Console& console) {
  console.Beep(800, 0.3);
}

}  // namespace

RedrawCode MoveLeft(Console&, GridPosition& g) {
  if (g.cursorColumn == 20) {
    g.cursorColumn = 5;
  } else if (g.cursorColumn == 40) {
    if (g.page > 1) {
      --g.page;
      g.cursorColumn = 75;
      g.gradeColumn = 8;
      return kRedrawPage;
    }
    g.cursorColumn = 20;
  } else if (g.cursorColumn > 40) {
    g.cursorColumn -= 5;
    --g.gradeColumn;
    return kRedrawStatistics;
  }
  return kRedrawNothing;
}

RedrawCode MoveRight(Console&, GridPosition& g) {
  if (g.cursorColumn == 5) {
    g.cursorColumn = 20;
    return kRedrawNothing;
  }
  if (g.cursorColumn == 20) {
    g.cursorColumn = 40;
    g.gradeColumn = 1;
    return kRedrawStatistics;
  }
  if (g.cursorColumn < 75) {
    g.cursorColumn += 5;
    ++g.gradeColumn;
    return kRedrawStatistics;
  }
  if (g.page < kPages) {
    ++g.page;
    g.cursorColumn = 40;
    g.gradeColumn = 1;
    return kRedrawPage;
  }
  return kRedrawNothing;
}

RedrawCode MoveUp(Console& console, GridPosition& g) {
  RedrawCode result = kRedrawNothing;
  if (g.cursorRow > 5) {
    --g.cursorRow;
  } else {
    if (g.topRow > 0) --g.topRow;
    result = kRedrawGrid;
  }
  DiscardWaitingVerticalMoves(console);
  return result;
}

RedrawCode MoveDown(Console& console, GridPosition& g) {
  RedrawCode result = kRedrawNothing;
  ++g.cursorRow;
  if (g.cursorRow > 24) {
    g.cursorRow = 24;
    if (g.topRow < kRows - 20) ++g.topRow;
    result = kRedrawGrid;
  }
  DiscardWaitingVerticalMoves(console);
  return result;
}

void DispatchKey(Program& program, const std::string& key) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1 && (first == 13 || first >= 32)) {
    program.notSaved = 1;
    EnterCell(program, key);
    return;
  }
  if (first != 0 || key.size() < 2) {
    BeepForUnusedKey(program.console);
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
      grid.cursorRow = 5;
      grid.topRow = 0;
      program.redrawCode = kRedrawGrid;
      break;
    case scan::kEnd:
      grid.cursorRow = 24;
      grid.topRow = kRows - 20;
      program.redrawCode = kRedrawGrid;
      break;
    case scan::kPgUp:
    case scan::kPgDn:
      break;
    default:
      BeepForUnusedKey(program.console);
      break;
  }
}

void MainLoop(Program& program) {
  GridPosition& grid = program.grid;
  DrawMainScreen(program, grid.page, program.currentFileName, grid.topRow);
  grid.cursorColumn = 5;
  grid.cursorRow = 5;
  HighlightCell(program, 5, 5, grid.gradeColumn, std::string(15, ' '), std::string(15, ' '),
                std::string(4, ' '));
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
