/*
 * Polls for keys, routes them to cell entry, a menu or a cursor move, and redraws after each pass.
 * DispatchKey leaves a code in program.redrawCode, which Redraw acts on later in MainLoop. The
 * four move functions take plain references, so one signature serves both the grid, through
 * MoveGrid, and the fields of the options editor. In the grid, cursorColumn, gradeColumn and page
 * have to stay in step, as do cursorRow and topRow at the edges.
 */
#include "core/main_loop.h"

#include "core/cell_entry.h"
#include "core/main_screen.h"
#include "core/menus.h"
#include "printing/error_trap.h"

namespace mkt {
namespace {

// A held-down Up or Down key must not queue up moves; any other key typed
// ahead (grades pasted after an Enter) is kept.
void DiscardWaitingVerticalMoves(Console& console) {
  console.DiscardLeadingKeys([](const std::string& key) {
    return key == ExtendedKey(scan::kUp) || key == ExtendedKey(scan::kDown);
  });
}

void BeepForUnusedKey(Console& console) { console.Beep(800, 0.3); }

}  // namespace

// In the grid the cursor stands at column 5, at 20, or at 40 to 75 in steps of 5. Those last eight
// belong to gradeColumn 1 to 8, so there cursorColumn is 35 + 5 * gradeColumn: 40 goes with 1 and
// 75 with 8.
int MoveLeft(Console&, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn, int& page,
             int&) {
  if (mode == kMoveOptions) {
    // Row 6 is the only one with two fields side by side, at columns 25 and 49; on the other rows
    // the key moves nothing.
    if (cursorRow == 6 && cursorColumn == 49) cursorColumn = 25;
    return kRedrawEditorField;
  }
  if (cursorColumn == 20) {
    cursorColumn = 5;
  } else if (cursorColumn == 40) {
    // Left of the first grade column comes the last one of the page before; on page 1 the cursor
    // goes on to column 20 and gradeColumn stays as it is.
    if (page > 1) {
      --page;
      cursorColumn = 75;
      gradeColumn = 8;
      return kRedrawPage;
    }
    cursorColumn = 20;
  } else if (cursorColumn > 40) {
    cursorColumn -= 5;
    --gradeColumn;
    return kRedrawStatistics;
  }
  return kRedrawNothing;
}

int MoveRight(Console&, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn, int& page,
              int&) {
  if (mode == kMoveOptions) {
    if (cursorRow == 6 && cursorColumn == 25) cursorColumn = 49;
    return kRedrawEditorField;
  }
  if (cursorColumn == 5) {
    cursorColumn = 20;
    return kRedrawNothing;
  }
  if (cursorColumn == 20) {
    cursorColumn = 40;
    gradeColumn = 1;
    return kRedrawStatistics;
  }
  if (cursorColumn < 75) {
    cursorColumn += 5;
    ++gradeColumn;
    return kRedrawStatistics;
  }
  if (page < kPages) {
    ++page;
    cursorColumn = 40;
    gradeColumn = 1;
    return kRedrawPage;
  }
  return kRedrawNothing;
}

int MoveUp(Console& console, int& cursorColumn, int& cursorRow, int mode, int&, int&,
           int& topRow) {
  if (mode == kMoveOptions) {
    switch (cursorRow) {
      case 8: cursorRow = 6, cursorColumn = 25; break;
      case 10: cursorRow = 8, cursorColumn = 25; break;
      case 12: cursorRow = 10, cursorColumn = 34; break;
      case 14: cursorRow = 12, cursorColumn = 24; break;
      default: break;
    }
    return kRedrawEditorField;
  }
  int result = kRedrawNothing;
  if (cursorRow > 5) {
    --cursorRow;
  } else {
    // The cursor stays at row 5 and the grid scrolls instead; at topRow 0 nothing moves, but the
    // redraw is still asked for.
    if (topRow > 0) --topRow;
    result = kRedrawGrid;
  }
  DiscardWaitingVerticalMoves(console);
  return result;
}

int MoveDown(Console& console, int& cursorColumn, int& cursorRow, int mode, int&, int&,
             int& topRow) {
  if (mode == kMoveOptions) {
    switch (cursorRow) {
      case 6: cursorRow = 8, cursorColumn = 25; break;
      case 8: cursorRow = 10, cursorColumn = 34; break;
      case 10: cursorRow = 12, cursorColumn = 24; break;
      case 12: cursorRow = 14, cursorColumn = 38; break;
      default: break;
    }
    return kRedrawEditorField;
  }
  int result = kRedrawNothing;
  ++cursorRow;
  if (cursorRow > 24) {
    cursorRow = 24;
    // Rows 5 to 24 show 20 lines, so kRows - 20 is the last topRow that still fills them.
    if (topRow < kRows - 20) ++topRow;
    result = kRedrawGrid;
  }
  DiscardWaitingVerticalMoves(console);
  return result;
}

// The move gets references into program.grid and changes it in place; only the redraw code comes
// back.
RedrawCode MoveGrid(Program& program, int (*move)(Console&, int&, int&, int, int&, int&, int&)) {
  GridPosition& g = program.grid;
  return static_cast<RedrawCode>(move(program.console, g.cursorColumn, g.cursorRow, kMoveGrid,
                                      g.gradeColumn, g.page, g.topRow));
}

void DispatchKey(Program& program, const std::string& key) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1 && (first == 13 || first >= 32)) {
    // Set before EnterCell, so the mark stands even if the error trap ends the action inside it.
    program.notSaved = 1;
    EnterCell(program, key);
    return;
  }
  // Past this test the key is a zero byte followed by a scan code, so key[1] can be read.
  if (first != 0 || key.size() < 2) {
    BeepForUnusedKey(program.console);
    return;
  }
  GridPosition& grid = program.grid;
  auto verticalMove = [&](auto move) {
    // The cell is found from the cursor, so the old one must lose its highlight before the move
    // changes the position.
    UnhighlightCursorCell(program);
    program.redrawCode = MoveGrid(program, move);
    HighlightCursorCell(program);
  };
  auto horizontalMove = [&](auto move) {
    verticalMove(move);
    // Only the horizontal moves change page or gradeColumn, so up and down do without this.
    ShowColumnInfo(program, grid.page, grid.gradeColumn);
  };
  switch (key[1]) {
    case scan::kF1: FileMenu(program); break;
    case scan::kF2: PrintMenu(program); break;
    case scan::kF3: OptionsMenu(program); break;
    case scan::kF4: CalendarKey(program); break;
    case scan::kF5: QuitKey(program); break;
    case scan::kUp: verticalMove(MoveUp); break;
    case scan::kDown: verticalMove(MoveDown); break;
    case scan::kLeft: horizontalMove(MoveLeft); break;
    case scan::kRight: horizontalMove(MoveRight); break;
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
  DrawMainScreen(program, grid.page, "", grid.topRow);
  grid.cursorColumn = 5;
  grid.cursorRow = 5;
  HighlightCell(program, 5, 5, grid.gradeColumn, std::string(15, ' '), std::string(15, ' '),
                std::string(4, ' '));
  while (!program.quitRequested) {
    program.console.MoveCursor(grid.cursorRow, grid.cursorColumn, 0);
    const std::string key = program.console.PollKey();
    if (key.empty()) {
      program.console.IdleWait();  // nobody is typing: sleep until a key comes
    } else {
      // Every key's action is one action for the error trap, which may end it.
      RunAction(program, [&] { DispatchKey(program, key); });
    }
    // Also runs when no key came. quitRequested is tested after it, so the pass that quits is
    // still redrawn.
    Redraw(program);
  }
}

}  // namespace mkt
