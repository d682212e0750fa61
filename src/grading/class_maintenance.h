#pragma once
// Whole-class operations of the menus: starting a new class (with or without
// the class list), the class of another grading period, and sorting the roster by name. All work in
// memory.

#include "filing/open_class.h"
#include "ui/main_view.h"
#include "ui/screen_context.h"

namespace mkt {

// Clears the class; asks whether to keep the class list when the class has a
// file or typed names. Each returns what the main screen must redraw.
RedrawCode NewFile(OpenClass& openClass, MainView& view, ScreenContext& screen);
// Asks for a grading period and makes this class the class of that period:
// the names, IDs, marks of withdrawn students, column settings, categories and
// Grade Display stay; the grades, points and excused marks go. Its file is
// the period's, not yet written. Beeps for a class without a file.
RedrawCode NewPeriod(OpenClass& openClass, ScreenContext& screen);
// Empties names, grades, grade-number settings and categories; the points
// possible stay.
RedrawCode ClearEntries(OpenClass& openClass, MainView& view, ScreenContext& screen);
// Empties grades (excused marks with them) and grade-number settings, keeps
// the names, IDs, withdrawn marks, categories and points possible.
RedrawCode ClearGrades(OpenClass& openClass, ScreenContext& screen);
// Asks, then sorts the student rows by last name and first name. The caller
// redraws the grid.
void AlphabetizeRoster(OpenClass& openClass, ScreenContext& screen);

}  // namespace mkt
