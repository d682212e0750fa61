#pragma once
// Direct cell writes, whole-screen copies and framed windows on the 80 x 25 screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/screen_buffer.h"
#include "ui/color_scheme.h"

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
inline constexpr char kBlockLeftHalf = '\xDD';   // ▌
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

// Writes the text into consecutive cells from (row, column), each with the
// attribute's low byte; a text running past column 80 continues on the next
// row, and what would fall past row 25, column 80 is dropped.
void PutText(Console& console, int row, int column, std::string_view text, int attribute);
void WriteAt(Console& console, int row, int column, std::string_view text, ColorPair colors);
// A text of `count` blanks (at most a row's), to clear a field with.
std::string_view Blanks(int count);

// A window's place on the screen; height and width count the frame.
struct Rect {
  int top = 1;
  int left = 1;
  int height = 0;
  int width = 0;
};

// Odd types fall to the left of the window, even ones to the right. The
// block shadows are character 177: black, or with the background colour
// found beside the window; a see-through shadow keeps the characters under it
// and greys them.
enum ShadowType : int {
  kShadowNone = 0,
  kShadowBlackLeft = 1,
  kShadowBlackRight = 2,
  kShadowSampledLeft = 3,
  kShadowSampledRight = 4,
  kShadowSeeThroughLeft = 5,
  kShadowSeeThroughRight = 6,
};

// Where the title sits on the frame: between blanks, or between the frame's
// own joining characters.
enum TitlePlacement : int {
  kTitleAtTop = 0,
  kTitleAtBottom = 1,
  kTitleAtTopJoined = 2,
  kTitleAtBottomJoined = 3,
};

struct WindowStyle {
  ColorPair colors;
  FrameStyle frame = kFrameNone;
  ShadowType shadow = kShadowNone;
  TitlePlacement titlePlacement = kTitleAtTop;
};

// Draws a filled window with an optional frame, shadow and title. A window
// that does not fit the screen is not drawn.
void DrawWindow(Console& console, const Rect& area, const WindowStyle& style,
                const std::string& title = {});

void SaveScreen(const Console& console, ScreenSave& save);
void RestoreScreen(Console& console, const ScreenSave& save);

}  // namespace mkt
