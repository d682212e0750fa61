#pragma once
// The main loop: reads keys, moves the cursor, opens the menus, hands typed
// keys to cell entry and carries out the pending redraw after every pass.

#include <string>

#include "core/program.h"

namespace mkt {

enum MoveMode : int {
  kMoveGrid = 0,     // the main screen's grid
  kMoveOptions = 1,  // the fields of the grade options editor
};

// Runs until the program is to end (program.quitRequested).
void MainLoop(Program& program);
// Acts on one key as the main loop does.
void DispatchKey(Program& program, const std::string& key);

// Cursor moves. In the grid mode they return a RedrawCode 0 to 3; in the
// options mode cursorColumn and cursorRow are the editor's field position,
// the other three are left alone, and the result is always 4.
int MoveLeft(Console& console, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn,
             int& page, int& topRow);
int MoveRight(Console& console, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn,
              int& page, int& topRow);
int MoveUp(Console& console, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn,
           int& page, int& topRow);
int MoveDown(Console& console, int& cursorColumn, int& cursorRow, int mode, int& gradeColumn,
             int& page, int& topRow);

// The same moves on the program's GridPosition.
RedrawCode MoveGrid(Program& program,
                    int (*move)(Console&, int&, int&, int, int&, int&, int&));

}  // namespace mkt
