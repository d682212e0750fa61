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
  ColorPair normal{7, 0};
  ColorPair editor{0, 7};
  ColorPair bar{7, 0};
  ColorPair message{7, 0};
};

// Reverse video, fixed whatever the scheme: heading row, row numbers, status bar, highlight.
inline constexpr ColorPair kReverse{0, 7};

}  // namespace mkt
