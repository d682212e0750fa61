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
  ShowProblem(program.console, program.settings.colors, ErrorMessage(code), code);
}

}  // namespace

ActionEnded::ActionEnded(int failureCode, Afterwards afterwards)
    : std::runtime_error("action ended by failure " + std::to_string(failureCode)),
      code(failureCode),
      kind(afterwards) {}

std::string ErrorMessage(int code) {
  switch (code) {
    case 24:
      return "Printer not connected";
    case 25:
      return "Printer failure";
    case 27:
      return "Printer out of paper";
    case 52:
    case 53:
      return "File not found";
    case 61:
      return "Disk full";
    case 68:
      return "Device Unavailable";
    case 71:
      return "Drive not ready";
    case 76:
      return "Path not found";
    default:
      return "Operation failure";
  }
}

Afterwards AfterwardsFor(int code) {
  switch (code) {
    case 24:
    case 25:
    case 27:
    case 68:
      return Afterwards::kEndPrinting;
    case 52:
    case 53:
    case 61:
    case 71:
    case 76:
      return Afterwards::kCloseMessageWindow;
    default:
      return Afterwards::kGoOn;
  }
}

void InstallErrorTrap(Program& program) {
  program.errorTrap = ErrorTrapState{true, 0, 0};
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
    ShowStatus(program.console, FileStatusText(program.currentFileName, "File: <New File>"));
  }
  throw ActionEnded(code, kind);
}

void ReportClosingFailure(Program& program, int code) {
  if (code != 0) ShowOnce(program, code);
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
