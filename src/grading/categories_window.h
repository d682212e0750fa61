#pragma once
// The window of the grading policy: up to eight categories, each a name, a
// weight in percent, how many of its lowest grades are dropped and the grade
// numbers it holds. Every change goes into the Gradebook as the key is handled.

#include "filing/open_class.h"
#include "ui/screen_context.h"

namespace mkt {

// Runs the window until Esc. Leaves it on the screen: the caller restores
// what it saved and works out the averages again. Sets notSaved when a
// category changed.
void CategoriesWindow(OpenClass& openClass, ScreenContext& screen);

}  // namespace mkt
