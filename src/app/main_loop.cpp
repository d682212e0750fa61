#include "app/main_loop.h"

#include "app/cell_entry.h"
#include "app/main_screen.h"
#include "app/menus.h"
#include "app/undo_keys.h"
#include "grading/distribution_window.h"
#include "trap/error_trap.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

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

namespace {

void MoveCursor(Program& program, RedrawCode (*move)(Console&, GridPosition&)) {
  UnhighlightCursorCell(program);
  program.view.redrawCode = move(program.screen.console, program.view.grid);
  HighlightCursorCell(program);
}

// Left and Right may enter another grade column: its settings show below.
void MoveAcross(Program& program, RedrawCode (*move)(Console&, GridPosition&)) {
  MoveCursor(program, move);
  ShowColumnInfo(program, program.view.grid.page, program.view.grid.gradeColumn);
}

void ShowRows(Program& program, int cursorRow, int topRow) {
  program.view.grid.cursorRow = cursorRow;
  program.view.grid.topRow = topRow;
  program.view.redrawCode = kRedrawGrid;
}

// The keys the main screen acts on besides those that open a cell; every other
// one beeps. Ctrl-Z and Ctrl-Y act here only: in a field, a menu, a window or
// a question they beep as every other control character.
struct KeyAction {
  Key key;
  void (*action)(Program& program);
};
constexpr KeyAction kMainScreenKeys[] = {
    {key::kF1, FileMenu},
    {key::kF2, PrintMenu},
    {key::kF3, OptionsMenu},
    {key::kF4, CalendarKey},
    {key::kF5, QuitKey},
    {key::kF6,
     [](Program& program) {
       GradeDistributionKey(program.openClass, program.view, program.screen);
     }},
    {key::kUp, [](Program& program) { MoveCursor(program, MoveUp); }},
    {key::kDown, [](Program& program) { MoveCursor(program, MoveDown); }},
    {key::kLeft, [](Program& program) { MoveAcross(program, MoveLeft); }},
    {key::kRight, [](Program& program) { MoveAcross(program, MoveRight); }},
    {key::kHome, [](Program& program) { ShowRows(program, kFirstGridRow, 0); }},
    {key::kEnd, [](Program& program) { ShowRows(program, kLastGridRow, kLastTopRow); }},
    {key::kPgUp, [](Program&) {}},  // taken, silently
    {key::kPgDn, [](Program&) {}},
    {key::kCtrlZ, UndoKey},
    {key::kCtrlY, RedoKey},
};

}  // namespace

void DispatchKey(Program& program, Key key) {
  if (program.view.statusNoted) {
    // What was undone or redone stays on the status line until the next key.
    program.view.statusNoted = false;
    ShowFileStatus(program.screen.console, program.openClass.currentFileName);
    ShowColumnInfo(program, program.view.grid.page, program.view.grid.gradeColumn);
    SelectNormal(program);
  }
  for (const KeyAction& entry : kMainScreenKeys) {
    if (entry.key == key) return entry.action(program);
  }
  // A character the code page cannot hold still opens the field (and is
  // refused there), so the Enter after it closes that field.
  if (OpensField(key)) {
    program.openClass.notSaved = true;
    EnterCell(program, key);
    return;
  }
  key::BeepUnused(program.screen.console);
}

void MainLoop(Program& program) {
  GridPosition& grid = program.view.grid;
  DrawMainScreen(program, grid.page, program.openClass.currentFileName, grid.topRow);
  grid.cursorColumn = kLastNameColumn;
  grid.cursorRow = kFirstGridRow;
  HighlightCell(program, {kLastNameColumn, kFirstGridRow, grid.gradeColumn, Blanks(kNameWidth),
                          Blanks(kNameWidth), Blanks(kCellWidth)});
  Redraw(program);  // a class recovered at start-up is drawn before the first key
  while (!program.quitRequested) MainLoopPass(program);
}

void MainLoopPass(Program& program) {
  const GridPosition& grid = program.view.grid;
  program.screen.console.MoveCursor(grid.cursorRow, grid.cursorColumn, 0);
  const std::optional<Key> key = program.screen.console.PollKey();
  if (!key) {
    program.screen.console.IdleWait();  // nobody is typing: sleep until a key comes
  } else {
    // Every key's action is one action for the error trap, which may end it.
    RunAction(program.screen, [&] { DispatchKey(program, *key); });
    // Whatever the key's action changed is one step of the history.
    program.openClass.history.EndAction();
  }
  Redraw(program);
}

}  // namespace mkt
