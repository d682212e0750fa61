#pragma once
// F6 on the main screen: a window over the grid that shows how a grade
// column, or the students' averages, are spread. It only reads the class.

#include <string>

#include "filing/open_class.h"
#include "model/gradebook.h"
#include "platform/console.h"
#include "ui/color_scheme.h"
#include "ui/main_view.h"
#include "ui/screen_context.h"

namespace mkt {

// Where the full window sits; height and width count the frame. Its shadow
// falls on row 24 and columns 79 and 80, so the bar, the statistics line,
// the heading and the status bar stay in view.
inline constexpr int kDistributionTop = 5;
inline constexpr int kDistributionLeft = 2;
inline constexpr int kDistributionHeight = 19;
inline constexpr int kDistributionWidth = 77;
// The longest bar, in cells: two half blocks each.
inline constexpr int kDistributionBarCells = 20;

// Half blocks a grade takes in every bar of the window: 8, 4, 2 or 1, the
// most for which the largest bin still fits the longest bar.
int HalfBlocksPerGrade(int largestBin);

// The window for the grade column under the main cursor, or for the averages
// when the cursor is on a name.
void GradeDistributionKey(const OpenClass& openClass, const MainView& view, ScreenContext& screen);

// Runs the window on grade number 1..48 (0: the averages) until Esc or F6:
// Left and Right go to the grade number before and after (the averages lie
// left of g1), Home to the averages, every other key beeps. The screen, the
// cursor and the colours are given back as they were.
void ShowGradeDistribution(Console& console, const ColorScheme& colors, const Gradebook& book,
                           int gradeNumber);

// Draws the window for the grade number over what the screen shows.
void DrawGradeDistribution(Console& console, const ColorScheme& colors, const Gradebook& book,
                           int gradeNumber);

}  // namespace mkt
