#pragma once
// The main loop: reads keys, moves the cursor, opens the menus, hands typed
// keys to cell entry and carries out the pending redraw after every pass.

#include <string>

#include "model/program.h"

namespace mkt {

// Runs until the program is to end (program.quitRequested).
void MainLoop(Program& program);
// Acts on one key as the main loop does.
void DispatchKey(Program& program, const std::string& key);

// Cursor moves on the grid; each returns what the main screen must redraw.
// Up and Down also drop the Up and Down keys typed ahead, so a held arrow stops
// when it is let go.
RedrawCode MoveLeft(Console& console, GridPosition& grid);
RedrawCode MoveRight(Console& console, GridPosition& grid);
RedrawCode MoveUp(Console& console, GridPosition& grid);
RedrawCode MoveDown(Console& console, GridPosition& grid);

}  // namespace mkt
