#pragma once
// The recovery copy of the program's class (recovery/recovery_writer.h) kept
// current at every wait of the console, and offered back at start-up
// (recovery/found_copies.h).

#include <string>

#include "config/settings.h"
#include "filing/open_class.h"
#include "ui/screen_context.h"

namespace mkt {

// At start-up, after the title: offers each copy that no running program
// holds, then keeps the class's copy current from the next wait on. True
// when a copy became the class in memory.
bool StartRecovery(OpenClass& openClass, ScreenContext& screen, Settings& settings);
// Asks, for each copy no running program holds, "Recover ALG1.GP1 from
// 12-21-2026 10:42? (y/n) ". Yes makes it the class in memory, with its file
// name, printer device, the stamps of its files as the copy knew them and
// the not-saved flag set, and stops (true); No sets it aside as the class's
// previous copy; Esc leaves it for the next start.
bool OfferRecoveryCopies(OpenClass& openClass, ScreenContext& screen, Settings& settings);
// Keeps the copy current from now on: installs the console's before-wait
// function. The class in memory counts as the one on disk.
void KeepRecoveryCopy(OpenClass& openClass, ScreenContext& screen, const Settings& settings);

// The console's before-wait function: writes the copy whenever the class's
// revision differs from the copy's, flushes it once the teacher has paused;
// no copy while nothing is unsaved. Returns the milliseconds until it wants
// to run again, negative for never.
int KeepRecoveryCopyCurrent(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
                            bool again);

// The class in memory is the one in its files now (loaded or saved): no copy.
void ClassMatchesFiles(OpenClass& openClass, const Settings& settings);
// The teacher chose to leave without saving: no copy.
void DropRecoveryCopy(OpenClass& openClass, const Settings& settings);

}  // namespace mkt
