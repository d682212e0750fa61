#pragma once
// Ctrl-Z and Ctrl-Y on the main screen: the last step of the class's history
// (model/undo_history.h) taken back or made again. The screen goes to the
// changed cell, the figures follow, and the status line says what was done.

#include <string>

#include "app/program.h"

namespace mkt {

void UndoKey(Program& program);
void RedoKey(Program& program);

// What the step changed, for the status line: "g9 of Baker", "last name of
// row 3", or the action's name ("Alphabetize").
std::string StepText(const Program& program, int step);

}  // namespace mkt
