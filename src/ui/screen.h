#pragma once
// Direct cell writes, whole-screen copies and framed windows on the 80 x 25 screen.

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/screen_buffer.h"

namespace mkt {

inline constexpr char kBoxHorizontal = '\xC4';   // ─
inline constexpr char kBoxVertical = '\xB3';     // │
inline constexpr char kBoxTopLeft = '\xDA';      // ┌
inline constexpr char kBoxTopRight = '\xBF';     // ┐
inline constexpr char kBoxBottomLeft = '\xC0';   // └
inline constexpr char kBoxBottomRight = '\xD9';  // ┘
inline constexpr char kBoxTeeDown = '\xC2';      // ┬
inline constexpr char kBoxTeeUp = '\xC1';        // ┴
inline constexpr char kBoxTeeRight = '\xC3';     // ├
inline constexpr char kBoxTeeLeft = '\xB4';      // ┤
inline constexpr char kBoxCross = '\xC5';        // ┼
inline constexpr char kShadeLight = '\xB0';      // ░
inline constexpr char kShadeMedium = '\xB1';     // ▒
inline constexpr char kShadeDark = '\xB2';       // ▓
inline constexpr char kBlockFull = '\xDB';       // █
inline constexpr char kBlockLower = '\xDC';      // ▄
inline constexpr char kBlockUpper = '\xDF';      // ▀
inline constexpr char kArrowUp = '\x18';         // ↑
inline constexpr char kArrowDown = '\x19';       // ↓
inline constexpr char kArrowRight = '\x1A';      // →
inline constexpr char kArrowLeft = '\x1B';       // ←

enum FrameStyle : int {
  kFrameNone = 0,
  kFrameSingle = 1,
  kFrameDouble = 2,
  kFrameDoubleHorizontal = 3,
  kFrameDoubleVertical = 4,
  kFrameBlock = 5,
};

inline constexpr std::uint8_t ColorAttr(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 0x7) << 4) | (foreground & 0xF));
}

// Writes the text into consecutive cells from (row, column), each with the
// attribute's low byte; a text running past column 80 continues on the next
// row, and what would fall past row 25, column 80 is dropped.
void PutText(Console& console, int row, int column, const std::string& text, int attribute);
void WriteAt(Console& console, int row, int column, const std::string& text, int foreground,
             int background);

// Draws a filled window with an optional frame, shadow and title; height and
// width count the frame. A window that does not fit the screen is not drawn.
void DrawWindow(Console& console, int top, int left, int height, int width, int attribute,
                int frameStyle, int shadowType, const std::string& title, int titlePlacement);

void SaveScreen(const Console& console, ScreenSave& save);
void RestoreScreen(Console& console, const ScreenSave& save);

// A number rounded to the nearest integer, a half going to the even neighbour.
long RoundHalfEven(double value);

}  // namespace mkt
