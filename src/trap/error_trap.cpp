#include "trap/error_trap.h"

#include <exception>

#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// Shows the box unless this action has just shown it for the same code.
void ShowOnce(Program& program, int code) {
  ErrorTrapState& trap = program.errorTrap;
  if (trap.actionDepth > 0 && trap.lastReportedCode == code) return;
  if (trap.actionDepth > 0) trap.lastReportedCode = code;
  ShowFailure(program.console, program.settings.colors, code);
}

}  // namespace

ActionEnded::ActionEnded(int failureCode, Afterwards afterwards)
    : std::runtime_error("action ended by failure " + std::to_string(failureCode)),
      code(failureCode),
      kind(afterwards) {}

std::string ErrorMessage(int code) {
  return std::string(FailureEntryFor(code).message);
}

Afterwards AfterwardsFor(int code) {
  return FailureEntryFor(code).afterwards;
}

void InstallErrorTrap(Program& program) {
  program.errorTrap = ErrorTrapState{};
}

void RaiseError(Program& program, int code) {
  if (code == 0) return;
  ShowOnce(program, code);
  // A failure met while the action is already being closed must not close it again.
  if (std::uncaught_exceptions() > 0) return;
  const Afterwards kind = AfterwardsFor(code);
  if (kind != Afterwards::kGoOn) EndAction(program, code, kind);
}

void EndAction(Program& program, int code, Afterwards kind) {
  // The Loading or Saving window closes itself as the action unwinds.
  if (kind == Afterwards::kEndPrinting) {
    ShowFileStatus(program.console, program.currentFileName);
  }
  throw ActionEnded(code, kind);
}

ErrorTrapAction::ErrorTrapAction(Program& program)
    : program_(program), outerCode_(program.errorTrap.lastReportedCode) {
  ++program_.errorTrap.actionDepth;
  program_.errorTrap.lastReportedCode = 0;
}

ErrorTrapAction::~ErrorTrapAction() {
  --program_.errorTrap.actionDepth;
  program_.errorTrap.lastReportedCode = outerCode_;
}

}  // namespace mkt
