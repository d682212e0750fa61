#pragma once
// The window in which the teacher sets up the 48 grade numbers: weight,
// description, statistics, score type and points possible, one grade number
// at a time. Every change goes into the Gradebook as the key is handled.

#include <string>

#include "filing/open_class.h"
#include "platform/key.h"
#include "ui/main_view.h"
#include "ui/screen_context.h"

namespace mkt {

// Runs the editor until Esc, starting on the grade number under the main
// cursor. Leaves the window on the screen: the caller restores what it saved.
// Sets notSaved when a grade number's settings changed, and leaves
// the standard deviations computed for the columns whose statistics are on.
void GradeOptionsEditor(OpenClass& openClass, const MainView& view, ScreenContext& screen);

// The arrows move between the editor's fields (row and column of the field
// under the cursor); false for any other key.
bool MoveOptionsField(Key key, int& cursorColumn, int& cursorRow);

}  // namespace mkt
