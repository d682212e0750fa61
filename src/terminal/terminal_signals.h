#pragma once
// Giving the terminal back on every way out. A signal that ends the program
// (hang-up, termination, interrupt, a crash, ...) first restores the terminal
// settings and the screen modes, then ends the program by that same signal,
// so the parent sees what happened. A stop (Ctrl-Z from the shell), a resize
// and a watched descriptor that became readable are only noted; the console
// acts on them at its next wait (a stop gives the terminal back while
// stopped and takes it again on continuing).
//
// The handlers write precomputed bytes and call tcsetattr only: both are safe
// inside a signal handler. Nothing else belongs in them; whatever the program
// wants kept (work in progress) it writes before it waits, not here.

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

namespace mkt {

// Writes every byte to the terminal, going on after a signal; stops when the
// terminal is gone. Safe inside a signal handler.
void WriteAll(const char* bytes, std::size_t length);

// Installs the handlers. `saved`: the settings to give back; `program`: the
// ones the program runs with. Throws std::runtime_error when already
// installed (there is one terminal).
void InstallTerminalSignals(const termios& saved, const termios& program);
// What restores the screen (sent on the way out and before a stop), and what
// takes it again after a stop.
void SetTerminalRestoreBytes(const std::string& restore, const std::string& resume);
// Restores the terminal once (later calls do nothing) and removes the handlers.
void RestoreTerminalAndRemoveSignals();

// Whether a wait for the terminal may be a plain read: every signal that
// ends a wait then reaches it, wherever it lands, within a millisecond, the
// watched descriptor (negative: none) raises one when it is readable, and a
// wait with a time limit (`limited`) has a timer to end it.
bool WaitInRead(int watched, bool limited);
// The signal mask to wait with (null: the one in force).
const sigset_t* WaitSignalMask();
// Bracket every wait: false when something came since the flags were last
// taken (the wait then does not begin; EndWait has been called).
bool BeginWait();
void EndWait();
// BeginWait for a wait that is a plain read (WaitInRead), which then ends
// when `limit` passes (none: no limit) as if a signal came. The timer is
// left alone for a limit later than the one it is set for: it then ends
// the read early, and the next wait sets it for its own limit.
using LimitClock = std::chrono::steady_clock;
bool BeginReadWait(std::optional<LimitClock::time_point> limit);
// Signals that the descriptor has something to read (TakeWatchReady).
void WakeWhenReadable(int fd);

// Each true once after its event. StopIfAsked stops the program (the
// terminal given back meanwhile) when a stop came, and is true once it
// continues: the screen then needs repainting.
bool StopIfAsked();
bool TakeResized();
bool TakeWatchReady();

}  // namespace mkt
