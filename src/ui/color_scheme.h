#pragma once
// The colours the program draws with, by role, and the display kind that
// chooses between the colour and monochrome schemes.

#include <cstdint>

namespace mkt {

enum DisplayType : std::int16_t {
  kMonochrome = 0,
  kColor = 1,
};

struct ColorPair {
  int foreground = 7;
  int background = 0;
};

struct ColorScheme {
  ColorPair normal{7, 0};   // the main screen, the calendar, a grid cell not under the cursor
  ColorPair editor{0, 7};   // the grade options editor
  ColorPair bar{7, 0};      // the function key bar on row 1
  ColorPair message{7, 0};  // the text of the problem box and the Loading/Saving window
  ColorPair query{7, 0};    // the question windows and their answers
  ColorPair field{7, 0};    // a field being edited in place (0 on 0 shows as kEditedField)
  ColorPair menu{0, 7};     // a pop-up menu
  ColorPair menuBar{7, 0};  // the chosen line of a pop-up menu
};

inline constexpr ColorScheme kColorScheme{{7, 1},  {0, 3}, {15, 4}, {15, 1},
                                          {14, 0}, {0, 0}, {0, 2},  {15, 1}};
inline constexpr ColorScheme kMonochromeScheme{{7, 0}, {0, 7}, {7, 0}, {7, 0},
                                               {7, 0}, {7, 0}, {0, 7}, {7, 0}};

constexpr const ColorScheme& ColorSchemeFor(int displayType) {
  return displayType == kColor ? kColorScheme : kMonochromeScheme;
}

// Pairs fixed whatever the scheme.
// Reverse video: heading row, row numbers, status bar, highlight.
inline constexpr ColorPair kReverse{0, 7};
// Yellow on black: the frames of the problem box and the Loading/Saving window.
inline constexpr ColorPair kAlertFrame{14, 0};
// What the status line and the line editor leave set when they are done.
inline constexpr ColorPair kAfterEdit{7, 1};
// A field whose colours are 0 on 0 is edited in red on light grey.
inline constexpr ColorPair kEditedField{4, 7};
// Light grey on black: the screen as the program leaves it at the end.
inline constexpr ColorPair kPlainText{7, 0};
// Black on black: the screen before the title appears.
inline constexpr ColorPair kBlack{0, 0};

}  // namespace mkt
