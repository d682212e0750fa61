#pragma once
// The recovery copy of the program's class (recovery/recovery_writer.h) kept
// current at every wait of the console, and offered back at start-up
// (recovery/found_copies.h).

#include "model/program.h"
#include "recovery/recovery_writer.h"

namespace mkt {

// The program's recovery copy writer, made the first time it is asked for.
RecoveryWriter& RecoveryOf(Program& program);

// At start-up, after the title: offers each copy that no running program
// holds, then keeps the class's copy current from the next wait on.
void StartRecovery(Program& program);
// Asks, for each copy no running program holds, "Recover ALG1.GP1 from
// 12-21-2026 10:42? (y/n) ". Yes makes it the class in memory, with its file
// name, the stamps of its files as the copy knew them and the not-saved flag
// set, and stops; No sets it aside as the class's previous copy; Esc leaves
// it for the next start.
void OfferRecoveryCopies(Program& program);
// Keeps the copy current from now on: installs the console's before-wait
// function. The class in memory counts as the one on disk.
void KeepRecoveryCopy(Program& program);

// The console's before-wait function: writes the copy whenever the class's
// revision differs from the copy's, flushes it once the teacher has paused;
// no copy while nothing is unsaved. Returns the milliseconds until it wants
// to run again, negative for never.
int KeepRecoveryCopyCurrent(Program& program, bool again);

// The class in memory is the one in its files now (loaded or saved): no copy.
void ClassMatchesFiles(Program& program);
// The teacher chose to leave without saving: no copy.
void DropRecoveryCopy(Program& program);

}  // namespace mkt
