#pragma once
// The main loop: reads keys, moves the cursor, opens the menus, hands typed
// keys to cell entry and carries out the pending redraw after every pass.

#include "app/program.h"
#include "platform/key.h"

namespace mkt {

// Runs until the program is to end (program.quitRequested).
void MainLoop(Program& program);
// One pass of it on the main screen as drawn: the next key's action (or,
// with none typed ahead, a sleep until one comes), then the redraw it asks for.
void MainLoopPass(Program& program);
// Acts on one key as the main loop does.
void DispatchKey(Program& program, Key key);

// Cursor moves on the grid; each returns what the main screen must redraw.
// Keys typed ahead stay queued, in order, after every move: a pasted or
// batched burst moves as many rows as it holds (a key is handled far faster
// than any key repeat, so a held arrow still stops when it is let go).
RedrawCode MoveLeft(Console& console, GridPosition& grid);
RedrawCode MoveRight(Console& console, GridPosition& grid);
RedrawCode MoveUp(Console& console, GridPosition& grid);
RedrawCode MoveDown(Console& console, GridPosition& grid);

}  // namespace mkt
