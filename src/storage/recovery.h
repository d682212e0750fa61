#pragma once
// The recovery copy: whenever the class in memory differs from what was last
// loaded or saved, the class as it stands is in a copy in the start folder's
// ".marktally/recovery" folder by the time the program waits for a key. A
// kill at any moment leaves the previous or the new copy whole; the copy is
// flushed to the disk once the teacher pauses. At the next start the copy is
// offered back.
//
// Files, for a class at MATH/ALG1.GP1: "MATH_ALG1.GP1-<hash>.0" to ".2" (the
// copy, written to in turn), ".lock" (held while a program writes the copy)
// and ".prev" (a copy the teacher chose not to recover). A class never saved
// is "new-<process>-<time>".

#include <string>

#include "model/program.h"

namespace mkt {

// Milliseconds after the last change, and at most after the first change not
// yet on the disk, before the copy is flushed to the disk.
inline constexpr int kRecoverySyncPause = 500;
inline constexpr int kRecoverySyncLongest = 1500;

// "<start folder>/.marktally/recovery".
std::string RecoveryFolder(const Program& program);

// At start-up, after the title: offers each copy that no running program
// holds, then keeps the class's copy current from the next wait on.
void StartRecovery(Program& program);
// Asks, for each copy no running program holds, "Recover ALG1.GP1 from
// 12-21-2026 10:42? (y/n) ". Yes makes it the class in memory, with its file
// name and the not-saved flag set, and stops; No sets it aside as the
// class's previous copy; Esc leaves it for the next start.
void OfferRecoveryCopies(Program& program);
// Keeps the copy current from now on: installs the console's before-wait
// function. The class in memory counts as the one on disk.
void KeepRecoveryCopy(Program& program);

// The console's before-wait function: writes the copy when the class has
// changed since it was last written, flushes it once the teacher has paused.
// Returns the milliseconds until it wants to run again, negative for never.
int KeepRecoveryCopyCurrent(Program& program, bool again);

// The class in memory is the one in its files now (loaded or saved): no copy.
void ClassMatchesFiles(Program& program);
// The teacher chose to leave without saving: no copy.
void DropRecoveryCopy(Program& program);

}  // namespace mkt
