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
  program.redrawCode = move(program.console, program.grid);
  HighlightCursorCell(program);
}

// Left and Right may enter another grade column: its settings show below.
void MoveAcross(Program& program, RedrawCode (*move)(Console&, GridPosition&)) {
  MoveCursor(program, move);
  ShowColumnInfo(program, program.grid.page, program.grid.gradeColumn);
}

void ShowRows(Program& program, int cursorRow, int topRow) {
  program.grid.cursorRow = cursorRow;
  program.grid.topRow = topRow;
  program.redrawCode = kRedrawGrid;
}

// The keys of character 0 the main screen acts on; every other one beeps.
struct KeyAction {
  char scanCode;
  void (*action)(Program& program);
};
constexpr KeyAction kMainScreenKeys[] = {
    {scan::kF1, FileMenu},
    {scan::kF2, PrintMenu},
    {scan::kF3, OptionsMenu},
    {scan::kF4, CalendarKey},
    {scan::kF5, QuitKey},
    {scan::kF6, GradeDistributionKey},
    {scan::kUp, [](Program& program) { MoveCursor(program, MoveUp); }},
    {scan::kDown, [](Program& program) { MoveCursor(program, MoveDown); }},
    {scan::kLeft, [](Program& program) { MoveAcross(program, MoveLeft); }},
    {scan::kRight, [](Program& program) { MoveAcross(program, MoveRight); }},
    {scan::kHome, [](Program& program) { ShowRows(program, kFirstGridRow, 0); }},
    {scan::kEnd, [](Program& program) { ShowRows(program, kLastGridRow, kLastTopRow); }},
    {scan::kPgUp, [](Program&) {}},  // taken, silently
    {scan::kPgDn, [](Program&) {}},
};

// The control characters the main screen acts on (in a field, a menu, a
// window or a question they beep as every other one).
struct ControlKeyAction {
  char code;
  void (*action)(Program& program);
};
constexpr ControlKeyAction kMainScreenControlKeys[] = {
    {'\x1A', UndoKey},  // Ctrl-Z
    {'\x19', RedoKey},  // Ctrl-Y
};

}  // namespace

void DispatchKey(Program& program, const std::string& key) {
  if (program.statusNoted) {
    // What was undone or redone stays on the status line until the next key.
    program.statusNoted = false;
    ShowFileStatus(program.console, program.currentFileName);
    ShowColumnInfo(program, program.grid.page, program.grid.gradeColumn);
    SelectNormal(program);
  }
  if (key.size() == 1) {
    for (const ControlKeyAction& entry : kMainScreenControlKeys) {
      if (entry.code == key[0]) return entry.action(program);
    }
  }
  // A character the code page cannot hold still opens the field (and is
  // refused there), so the Enter after it closes that field.
  if (OpensField(key)) {
    program.notSaved = true;
    EnterCell(program, key);
    return;
  }
  if (key[0] == '\0' && key.size() >= 2) {
    for (const KeyAction& entry : kMainScreenKeys) {
      if (entry.scanCode == key[1]) return entry.action(program);
    }
  }
  key::BeepUnused(program.console);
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
      // Whatever the key's action changed is one step of the history.
      program.history.EndAction();
    }
    Redraw(program);
  }
}

}  // namespace mkt
