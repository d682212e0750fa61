#pragma once
// Whole-class operations of the menus: starting a new class (with or without
// the class list) and sorting the roster by name. All work in memory.

#include "model/program.h"

namespace mkt {

// Clears the class; asks whether to keep the class list when the class has a
// file or typed names. Each returns what the main screen must redraw.
RedrawCode NewFile(Program& program);
// Empties names, grades, grade-number settings and categories; the points
// possible stay.
RedrawCode ClearEntries(Program& program);
// Empties grades (excused marks with them) and grade-number settings, keeps
// the names, IDs, withdrawn marks, categories and points possible.
RedrawCode ClearGrades(Program& program);
// Asks, then sorts the student rows by last name and first name. The caller
// redraws the grid.
void AlphabetizeRoster(Program& program);

}  // namespace mkt
