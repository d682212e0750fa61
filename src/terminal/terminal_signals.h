#pragma once
// Giving the terminal back on every way out. A signal that ends the program
// (hang-up, termination, interrupt, a crash, ...) first restores the terminal
// settings and the screen modes, then ends the program by that same signal,
// so the parent sees what happened. A stop (Ctrl-Z from the shell) gives the
// terminal back while stopped and takes it again on continuing. A resize is
// only noted; the console repaints when it next waits.
//
// The handlers write precomputed bytes and call tcsetattr only: both are safe
// inside a signal handler. Nothing else belongs in them; whatever the program
// wants kept (work in progress) it writes before it waits, not here.

#include <signal.h>
#include <termios.h>

#include <string>

namespace mkt {

// Installs the handlers. `saved`: the settings to give back; `program`: the
// ones the program runs with. The stop and resize signals are blocked from
// now on, except while the console waits (WaitSignalMask). Throws
// std::runtime_error when already installed (there is one terminal).
// Writes every byte to the terminal, going on after a signal; stops when the
// terminal is gone. Safe inside a signal handler.
void WriteAll(const char* bytes, std::size_t length);

void InstallTerminalSignals(const termios& saved, const termios& program);
// What restores the screen (sent on the way out and before a stop), and what
// takes it again after a stop.
void SetTerminalRestoreBytes(const std::string& restore, const std::string& resume);
// Restores the terminal once (later calls do nothing) and removes the handlers.
void RestoreTerminalAndRemoveSignals();

// The signal mask to wait with: the blocked stop and resize signals let through.
const sigset_t& WaitSignalMask();
// True once after the program came back from a stop: the screen needs repainting.
bool TakeResumed();
// True once after the terminal changed its size.
bool TakeResized();

}  // namespace mkt
