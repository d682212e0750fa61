#pragma once
// The one error trap: every failing file or device operation hands its code
// here. The trap shows the problem box and then either ends the running action
// (by throwing ActionEnded, which the action's boundary catches while RAII
// closes what the action opened) or returns so the action goes on as if the
// failed step had read or written nothing.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/failure_codes.h"
#include "ui/screen_context.h"

namespace mkt {

struct ActionEnded : std::runtime_error {
  ActionEnded(int failureCode, Afterwards afterwards);
  int code;
  Afterwards kind;
};

// What follows the problem box for a code, from the failure table (go on for
// codes without an entry).
Afterwards AfterwardsFor(int code);

// Makes the trap ready with no failure remembered. Start-up does it first.
void InstallErrorTrap(ScreenContext& screen);

// Reports a failure: the problem box with the message and code, then what
// AfterwardsFor(code) names. Throws ActionEnded for the two ending kinds and
// returns for the others; code 0 (no failure) does nothing. Inside one action
// a code just reported is not shown again, so a run of failing steps with one
// cause costs the user one box. While an exception is already unwinding (a
// closing step that fails) the box is shown but nothing is closed or thrown.
void RaiseError(ScreenContext& screen, int code);

// Ends the running action with ActionEnded; what it opened closes itself as
// it unwinds (the Loading or Saving window, a report's printer device and
// its status line).
[[noreturn]] void EndAction(int code, Afterwards kind);

// One action as the trap sees it: while it lives, repeated identical failures
// are reported once. Scopes nest; an inner one (a save started by Load File or
// Quit) is an action of its own and the outer one's memory comes back after it.
class ErrorTrapAction {
 public:
  explicit ErrorTrapAction(ScreenContext& screen);
  ~ErrorTrapAction();
  ErrorTrapAction(const ErrorTrapAction&) = delete;
  ErrorTrapAction& operator=(const ErrorTrapAction&) = delete;

 private:
  ScreenContext& screen_;
  int outerCode_;
};

// The one place an ended action is caught. Runs step as a part of the action
// that is running (start-up's steps): a failure that ends the action ends only
// this step, and the once-per-action rule goes on across the steps. The code
// that ended it, or nothing when it ran to its end.
template <typename Step>
std::optional<int> RunStep(Step&& step) {
  try {
    step();
    return std::nullopt;
  } catch (const ActionEnded& ended) {
    return ended.code;
  }
}

// Runs action inside its own ErrorTrapAction. False when the trap ended it.
template <typename Action>
bool RunAction(ScreenContext& screen, Action&& action) {
  ErrorTrapAction scope(screen);
  return !RunStep(action).has_value();
}

}  // namespace mkt
