#pragma once
// The window of one student's own details: the ID and e-mail address at a
// learning platform, the withdrawn mark, and taking the student out of the
// class. Every change goes into the Gradebook as the key is handled.

#include "filing/open_class.h"
#include "ui/screen_context.h"

namespace mkt {

// Runs the window for the student on the row until Esc, or until the student
// is taken out. A row without a student opens no window (a beep): false.
// Leaves the window on the screen: the caller restores what it saved and
// works out the figures again. Sets notSaved when the class changed.
bool StudentWindow(OpenClass& openClass, int row, ScreenContext& screen);

}  // namespace mkt
