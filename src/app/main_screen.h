#pragma once
// The main screen: function-key bar, statistics line, heading, names, grid,
// average column and status bar, and the redraws the main loop asks for.

#include <string>
#include <string_view>

#include "app/program.h"

namespace mkt {

// The normal colours of the scheme for what is written next.
void SelectNormal(Program& program);

void DrawMainScreen(Program& program, int page, const std::string& fileName, int topRow);
// Carries out the pending RedrawCode and resets it.
void Redraw(Program& program);
void DrawPageHeader(Program& program, int page);
void DrawNames(Program& program, int topRow);
void DrawGrid(Program& program, int page, int topRow);
void DrawAverageColumn(Program& program, int topRow);
void ShowColumnInfo(Program& program, int page, int gradeColumn);
// A cell of the grid and the texts of its row: the cursor's screen column
// chooses the last name, the first name or the grade of gradeColumn.
struct ShownCell {
  int cursorColumn = kLastNameColumn;
  int cursorRow = kFirstGridRow;
  int gradeColumn = 0;
  // Views of texts that outlive the call they are passed to.
  std::string_view lastName;
  std::string_view firstName;
  std::string_view cellText;  // the grade as its cell holds it
  bool excused = false;
};
void HighlightCell(Program& program, const ShownCell& cell);
void UnhighlightCell(Program& program, const ShownCell& cell);
// The same two for the cell now under the cursor.
void HighlightCursorCell(Program& program);
void UnhighlightCursorCell(Program& program);

}  // namespace mkt
