/*
 * Draws text and framed, shadowed windows by writing character and attribute cells into the
 * console's screen buffer. Text, window bodies and block shadows go through one clipped writer,
 * while see-through shadows recolour cells one at a time. A window is built in a fixed sequence:
 * place the shadow, sample the colour it falls on, fill the body, lay the shadow, then set the
 * title over the frame. Nothing is remembered between calls, so a caller that wants the old screen
 * back must save it before drawing.
 */
#include "ui/screen.h"

#include <algorithm>
#include <cmath>

#include "numbers/number_text.h"

namespace mkt {
namespace {

// One frame's characters. Top and bottom are separate because the block frame uses different half
// blocks for them; the separators are two-character strings that join a title to the frame line.
struct FrameChars {
  char topLeft, topRight, bottomLeft, bottomRight, top, bottom, side;
  const char* leftSeparator;
  const char* rightSeparator;
};

// Style 1 is table entry 0. Any style outside 1 to 5 gives null, which the callers take as "no
// frame", so a new style needs both a row here and a wider range check.
const FrameChars* FrameFor(int style) {
  static const FrameChars kFrames[] = {
      {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xC4', '\xB3', "\xB4 ", " \xC3"},
      {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xCD', '\xBA', "\xB5 ", " \xC6"},
      {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xCD', '\xB3', "\xB5 ", " \xC6"},
      {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xC4', '\xBA', "\xB4 ", " \xC3"},
      {'\xDB', '\xDB', '\xDB', '\xDB', '\xDF', '\xDC', '\xDB', "\xDD ", " \xDE"},
  };
  if (style < 1 || style > 5) return nullptr;
  return &kFrames[style - 1];
}

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// Off-screen cells read as 0, so a shadow sampled there comes out black.
int AttrOrBlack(const Console& console, int row, int column) {
  return OnScreen(row, column) ? console.CellAttr(row, column) : 0;
}

// Rewrites a cell's character with attribute 7, as a see-through shadow does.
void DimCell(Console& console, int row, int column) {
  // The side shadow runs one row below the window, which is row 26 when the window ends on row 25.
  if (!OnScreen(row, column)) return;
  int cell = ScreenBuffer::Index(row, column);
  console.Screen().Set(cell, console.Screen().Char(cell), 7);
}

// Where a shadow falls, and which of its two parts fit on the screen.
struct ShadowPlace {
  int sideFirst;    // the first of the two shadow columns beside the window
  int bottomStart;  // the first column of the shadow under the window
  bool side;
  bool bottom;
};

// The parity of the type picks the side, so the enum's numbers matter. For left 10 and width 20,
// an odd type takes columns 8 and 9 and starts the bottom part at 10; an even one takes 30 and 31
// and starts it at 12.
ShadowPlace PlaceShadow(const Rect& area, ShadowType type) {
  const bool odd = type % 2 != 0;
  ShadowPlace place{};
  place.sideFirst = odd ? area.left - 2 : area.left + area.width;
  place.bottomStart = odd ? area.left : area.left + 2;
  place.bottom = type > 0 && area.top + area.height <= kScreenRows;
  // Both columns must fit or the side part is dropped whole, since text written past column 80
  // would wrap to the next row.
  place.side = type > 0 && place.sideFirst >= 1 && place.sideFirst + 1 <= kScreenColumns;
  return place;
}

// The sampled shadows take the background found beside or under the window.
int SampledShadowAttr(const Console& console, const Rect& area, ShadowType type,
                      const ShadowPlace& place) {
  if (type != kShadowSampledLeft && type != kShadowSampledRight) return 0;
  int sampled = 0;
  if (type == kShadowSampledLeft && place.side) {
    sampled = AttrOrBlack(console, area.top, area.left - 1);
  } else if (type == kShadowSampledLeft && place.bottom) {
    sampled = AttrOrBlack(console, area.top + area.height + 1, area.left);
  } else if (type == kShadowSampledRight && place.side) {
    sampled = AttrOrBlack(console, area.top, area.left + area.width + 1);
  } else if (type == kShadowSampledRight && place.bottom) {
    sampled = AttrOrBlack(console, area.top + area.height + 1, area.left + 2);
  }
  // Keeps the three background bits and drops the foreground and the top bit: 158 / 16 is 9, 9 & 7
  // is 1, and the result is 16.
  return ((sampled / 16) & 7) * 16;
}

void DrawBody(Console& console, const Rect& area, const FrameChars* frame, int attribute) {
  const int top = area.top, left = area.left, height = area.height, width = area.width;
  if (frame == nullptr) {
    for (int row = top; row <= top + height - 1; ++row) {
      PutText(console, row, left, std::string(width, ' '), attribute);
    }
    return;
  }
  // Clamped because a negative count would become a huge string length.
  const int inner = width - 2 > 0 ? width - 2 : 0;
  std::string topLine = frame->topLeft + std::string(inner, frame->top) + frame->topRight;
  std::string middle = frame->side + std::string(inner, ' ') + frame->side;
  std::string bottomLine =
      frame->bottomLeft + std::string(inner, frame->bottom) + frame->bottomRight;
  PutText(console, top, left, topLine, attribute);
  for (int row = top + 1; row <= top + height - 2; ++row) {
    PutText(console, row, left, middle, attribute);
  }
  PutText(console, top + height - 1, left, bottomLine, attribute);
}

void DrawShadow(Console& console, const Rect& area, ShadowType type, const ShadowPlace& place,
                int shadowAttr) {
  const int top = area.top, height = area.height, width = area.width;
  // Relies on the enum's order: see-through types come last, after all the block ones.
  if (type >= kShadowSeeThroughLeft) {
    if (place.side) {
      for (int row = top + 1; row <= top + height; ++row) {
        DimCell(console, row, place.sideFirst);
        DimCell(console, row, place.sideFirst + 1);
      }
    }
    if (place.bottom) {
      for (int column = place.bottomStart; column <= place.bottomStart + width - 3; ++column) {
        DimCell(console, top + height, column);
      }
    }
  } else if (type > kShadowNone) {
    if (place.side) {
      for (int row = top + 1; row <= top + height && row <= kScreenRows; ++row) {
        PutText(console, row, place.sideFirst, std::string(2, kShadeMedium), shadowAttr);
      }
    }
    // The bottom part is two columns narrower than the window; the side part's last row fills the
    // corner.
    if (place.bottom && width > 2) {
      PutText(console, top + height, place.bottomStart, std::string(width - 2, kShadeMedium),
              shadowAttr);
    }
  }
}

void DrawTitle(Console& console, const Rect& area, const WindowStyle& style,
               const std::string& title) {
  // A title is left out unless the width exceeds its length by at least 5, so even the joined
  // form, four characters longer than the title, stays between the corners.
  if (title.empty() || static_cast<int>(title.size()) + 4 >= area.width) return;
  const FrameChars* frame = FrameFor(style.frame);
  const TitlePlacement placement = style.titlePlacement;
  const bool onTop = placement == kTitleAtTop || placement == kTitleAtTopJoined;
  const int row = onTop ? area.top : area.top + area.height - 1;
  std::string text;
  if (placement == kTitleAtTopJoined || placement == kTitleAtBottomJoined) {
    text = (frame ? frame->leftSeparator : "") + title + (frame ? frame->rightSeparator : "");
  } else {
    text = " " + title + " ";
  }
  // Centres the text with its padding: width 20 and a text of 8 give an offset of 6 from the left
  // edge. Dividing by 2.0 keeps the half for the rounding.
  const int column =
      area.left +
      static_cast<int>(RoundHalfEven((area.width - static_cast<int>(text.size())) / 2.0));
  PutText(console, row, column, text, style.colors.background * 16 + style.colors.foreground);
}

}  // namespace

void PutText(Console& console, int row, int column, std::string_view text, int attribute) {
  const int start = ScreenBuffer::Index(row, column);
  const auto attr = static_cast<std::uint8_t>(attribute & 0xFF);
  // The part of the text on the screen, found once: every key writes here.
  const int first = std::max(start, 0);
  // Summed in 64 bits so that a long text cannot overflow before the cut at the last cell. A start
  // before the first cell skips the leading characters instead, and a start past the end writes
  // nothing.
  const int end = static_cast<int>(std::min<long long>(
      static_cast<long long>(start) + static_cast<long long>(text.size()), kScreenCells));
  ScreenBuffer& screen = console.Screen();
  for (int cell = first; cell < end; ++cell) {
    screen.Set(cell, static_cast<std::uint8_t>(text[static_cast<std::size_t>(cell - start)]), attr);
  }
}

void WriteAt(Console& console, int row, int column, std::string_view text, ColorPair colors) {
  // Packs the pair into one attribute: background 1 and foreground 7 give 23.
  PutText(console, row, column, text, colors.background * 16 + colors.foreground);
}

// The view points into a static row, so it stays valid after the call. Counts are clamped: -3
// gives an empty view, 100 gives 80 blanks.
std::string_view Blanks(int count) {
  static constexpr std::string_view kRow =
      "                                                                                ";
  static_assert(kRow.size() == kScreenColumns);
  return kRow.substr(0, static_cast<std::size_t>(std::clamp(count, 0, kScreenColumns)));
}

void DrawWindow(Console& console, const Rect& area, const WindowStyle& style,
                const std::string& title) {
  const ShadowPlace shadow = PlaceShadow(area, style.shadow);
  // Sampled before the window covers the cell it samples.
  const int shadowAttr = SampledShadowAttr(console, area, style.shadow, shadow);
  // Only the window itself must fit. One with left 61 and width 20 ends on column 80 and is drawn,
  // merely without a side shadow on the right.
  if (area.left < 1 || area.top < 1 || area.left + area.width - 1 > kScreenColumns ||
      area.top + area.height - 1 > kScreenRows) {
    return;
  }
  const int attribute = style.colors.background * 16 + style.colors.foreground;
  const FrameChars* frame = FrameFor(style.frame);
  DrawBody(console, area, frame, attribute);
  DrawShadow(console, area, style.shadow, shadow, shadowAttr);
  DrawTitle(console, area, style, title);
}

void SaveScreen(const Console& console, ScreenSave& save) {
  save = console.Screen().Bytes();
}

// Puts back the whole screen, so anything written elsewhere since the save is lost too.
void RestoreScreen(Console& console, const ScreenSave& save) {
  console.Screen().Load(save);
}

}  // namespace mkt
