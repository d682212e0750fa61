#pragma once
// The main screen: function-key bar, statistics line, heading, names, grid,
// average column and status bar, and the redraws the main loop asks for.

#include <string>

#include "model/program.h"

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
void HighlightCell(Program& program, int cursorColumn, int cursorRow, int gradeColumn,
                   const std::string& lastName, const std::string& firstName,
                   const std::string& cellText);
void UnhighlightCell(Program& program, int cursorColumn, int cursorRow, int gradeColumn,
                     const std::string& lastName, const std::string& firstName,
                     const std::string& cellText);
// The same two for the cell now under the cursor.
void HighlightCursorCell(Program& program);
void UnhighlightCursorCell(Program& program);

}  // namespace mkt
