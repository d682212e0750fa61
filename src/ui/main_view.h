#pragma once
// Where the main screen looks: the grid's place on the screen, the cursor,
// what is to be redrawn, the screen kept under a full-screen window and the
// note on the status line.

#include <array>
#include <cstdint>

#include "model/field_lengths.h"
#include "platform/screen_buffer.h"

namespace mkt {

enum RedrawCode : std::int16_t {
  kRedrawNothing = 0,
  kRedrawPage = 1,
  kRedrawStatistics = 2,
  kRedrawGrid = 3,
};

// Where the grid sits on the main screen: 20 student rows, the names, the
// average and eight grade columns of five cells each.
inline constexpr int kFirstGridRow = 5;
inline constexpr int kLastGridRow = 24;
inline constexpr int kGridRows = kLastGridRow - kFirstGridRow + 1;
inline constexpr int kLastTopRow = kRows - kGridRows;
inline constexpr int kLastNameColumn = 5;
inline constexpr int kFirstNameColumn = 20;
inline constexpr int kAverageColumn = 35;
// The name and grade cells are as wide as their texts may be long.
inline constexpr int kNameWidth = kNameLength;
inline constexpr int kCellWidth = kGradeLength;
inline constexpr int GradeScreenColumn(int gradeColumn) {
  return 35 + 5 * gradeColumn;
}
inline constexpr int kFirstGradeScreenColumn = GradeScreenColumn(1);
inline constexpr int kLastGradeScreenColumn = GradeScreenColumn(kColumns);

struct GridPosition {
  int page = 1;
  int topRow = 0;                      // student rows scrolled off above the grid, 0..20
  int cursorRow = kFirstGridRow;       // screen row 5..24
  int cursorColumn = kLastNameColumn;  // last name, first name or GradeScreenColumn(gradeColumn)
  int gradeColumn = 0;                 // 0 until the cursor first enters a grade column

  int StudentRow() const { return topRow + cursorRow - kFirstGridRow + 1; }
  bool OnLastName() const { return cursorColumn < kFirstNameColumn; }
  bool OnFirstName() const {
    return cursorColumn >= kFirstNameColumn && cursorColumn < kFirstGradeScreenColumn;
  }
};

// A student's field of the average column as last made, with what it was
// made from: it is made again only when one of those changed.
struct AverageField {
  float average = 0;
  bool withdrawn = false;
  int gradeDisplay = -1;  // none yet
  std::array<char, 4> text{};
};

struct MainView {
  GridPosition grid;
  std::array<AverageField, kRows + 1> averageFields{};  // by student row
  RedrawCode redrawCode = kRedrawNothing;
  ScreenSave mainScreenSave{};  // the main screen while a full-screen window covers it
  bool statusNoted = false;     // the status line shows what was undone, until the next key
};

}  // namespace mkt
