#include "ui/screen.h"

#include <cmath>

#include "model/number_text.h"

namespace mkt {
namespace {

struct FrameChars {
  char topLeft, topRight, bottomLeft, bottomRight, top, bottom, side;
  const char* leftSeparator;
  const char* rightSeparator;
};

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

int AttrOrBlack(const Console& console, int row, int column) {
  return OnScreen(row, column) ? console.CellAttr(row, column) : 0;
}

// Rewrites a cell's character with attribute 7, as a see-through shadow does.
void DimCell(Console& console, int row, int column) {
  if (!OnScreen(row, column)) return;
  int cell = ScreenBuffer::Index(row, column);
  console.Screen().Set(cell, console.Screen().Char(cell), 7);
}

}  // namespace

void PutText(Console& console, int row, int column, const std::string& text, int attribute) {
  int cell = ScreenBuffer::Index(row, column);
  auto attr = static_cast<std::uint8_t>(attribute & 0xFF);
  for (char ch : text) {
    if (cell >= kScreenCells) break;
    if (cell >= 0) console.Screen().Set(cell, static_cast<std::uint8_t>(ch), attr);
    ++cell;
  }
}

void WriteAt(Console& console, int row, int column, const std::string& text, int foreground,
             int background) {
  PutText(console, row, column, text, background * 16 + foreground);
}

void DrawWindow(Console& console, int top, int left, int height, int width, int attribute,
                int frameStyle, int shadowType, const std::string& title, int titlePlacement) {
  const bool odd = shadowType % 2 != 0;
  const int sideFirst = odd ? left - 2 : left + width;
  const int sideSecond = sideFirst + 1;
  const int bottomStart = odd ? left : left + 2;
  const bool bottomAllowed = shadowType > 0 && top + height <= kScreenRows;
  const bool sideAllowed = shadowType > 0 && sideFirst >= 1 && sideSecond <= kScreenColumns;

  int shadowAttr = 0;
  if (shadowType == 3 || shadowType == 4) {
    int sampled = 0;
    if (shadowType == 3 && sideAllowed) {
      sampled = AttrOrBlack(console, top, left - 1);
    } else if (shadowType == 3 && bottomAllowed) {
      sampled = AttrOrBlack(console, top + height + 1, left);
    } else if (shadowType == 4 && sideAllowed) {
      sampled = AttrOrBlack(console, top, left + width + 1);
    } else if (shadowType == 4 && bottomAllowed) {
      sampled = AttrOrBlack(console, top + height + 1, left + 2);
    }
    shadowAttr = ((sampled / 16) & 7) * 16;
  }

  if (left < 1 || top < 1 || left + width - 1 > kScreenColumns || top + height - 1 > kScreenRows) {
    return;
  }

  const FrameChars* frame = FrameFor(frameStyle);
  if (frame != nullptr) {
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
  } else {
    for (int row = top; row <= top + height - 1; ++row) {
      PutText(console, row, left, std::string(width, ' '), attribute);
    }
  }

  if (shadowType >= 5) {
    if (sideAllowed) {
      for (int row = top + 1; row <= top + height; ++row) {
        DimCell(console, row, sideFirst);
        DimCell(console, row, sideSecond);
      }
    }
    if (bottomAllowed) {
      for (int column = bottomStart; column <= bottomStart + width - 3; ++column) {
        DimCell(console, top + height, column);
      }
    }
  } else if (shadowType > 0) {
    if (sideAllowed) {
      for (int row = top + 1; row <= top + height && row <= kScreenRows; ++row) {
        PutText(console, row, sideFirst, std::string(2, kShadeMedium), shadowAttr);
      }
    }
    if (bottomAllowed && width > 2) {
      PutText(console, top + height, bottomStart, std::string(width - 2, kShadeMedium), shadowAttr);
    }
  }

  if (!title.empty() && static_cast<int>(title.size()) + 4 < width) {
    const int row = (titlePlacement == 0 || titlePlacement == 2) ? top : top + height - 1;
    std::string text;
    if (titlePlacement > 1) {
      text = (frame ? frame->leftSeparator : "") + title + (frame ? frame->rightSeparator : "");
    } else {
      text = " " + title + " ";
    }
    const int column =
        left + static_cast<int>(RoundHalfEven((width - static_cast<int>(text.size())) / 2.0));
    PutText(console, row, column, text, attribute);
  }
}

void SaveScreen(const Console& console, ScreenSave& save) {
  save = console.Screen().bytes;
}

void RestoreScreen(Console& console, const ScreenSave& save) {
  console.Screen().bytes = save;
}

}  // namespace mkt
