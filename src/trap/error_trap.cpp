#include "trap/error_trap.h"

#include <exception>

#include "ui/problem_box.h"

namespace mkt {
namespace {

// Shows the box unless this action has just shown it for the same code.
void ShowOnce(ScreenContext& screen, int code) {
  ErrorTrapState& trap = screen.errorTrap;
  if (trap.actionDepth > 0 && trap.lastReportedCode == code) return;
  if (trap.actionDepth > 0) trap.lastReportedCode = code;
  ShowFailure(screen.console, screen.colors, code);
}

}  // namespace

ActionEnded::ActionEnded(int failureCode, Afterwards afterwards)
    : std::runtime_error("action ended by failure " + std::to_string(failureCode)),
      code(failureCode),
      kind(afterwards) {}

Afterwards AfterwardsFor(int code) {
  return FailureEntryFor(code).afterwards;
}

void InstallErrorTrap(ScreenContext& screen) {
  screen.errorTrap = ErrorTrapState{};
}

void RaiseError(ScreenContext& screen, int code) {
  if (code == 0) return;
  ShowOnce(screen, code);
  // A failure met while the action is already being closed must not close it again.
  if (std::uncaught_exceptions() > 0) return;
  const Afterwards kind = AfterwardsFor(code);
  if (kind != Afterwards::kGoOn) EndAction(code, kind);
}

void EndAction(int code, Afterwards kind) {
  throw ActionEnded(code, kind);
}

ErrorTrapAction::ErrorTrapAction(ScreenContext& screen)
    : screen_(screen), outerCode_(screen.errorTrap.lastReportedCode) {
  ++screen_.errorTrap.actionDepth;
  screen_.errorTrap.lastReportedCode = 0;
}

ErrorTrapAction::~ErrorTrapAction() {
  --screen_.errorTrap.actionDepth;
  screen_.errorTrap.lastReportedCode = outerCode_;
}

}  // namespace mkt
