/*
 * Draws windows and text into an in-memory console and checks the resulting cells by character and
 * attribute. The window tests share a fixture that fills the screen with dots, so a cell the
 * drawing code leaves alone still reads as a dot in 0x1E. Rows and columns count from 1, and areas
 * are given as top, left, height, width. The last tests use no fixture and cover text that runs
 * past a row or the screen, and the code page 437 mapping.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "codepage/cp437.h"
#include "platform/headless_console.h"

namespace mkt {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  // A background of dots in attribute 0x1E so shadows show what they keep.
  void SetUp() override {
    for (int row = 1; row <= 25; ++row) PutText(console, row, 1, std::string(80, '.'), 0x1E);
  }
  int Attr(int row, int column) const { return console.CellAttr(row, column); }
  char Char(int row, int column) const { return static_cast<char>(console.CellChar(row, column)); }
  HeadlessConsole console;
};

TEST_F(WindowTest, QueryWindowWithBlockShadowOnTheRight) {
  // The background at row 10, column 65 colours the shadow.
  PutText(console, 10, 65, ".", 0x4E);
  // Covers rows 10 to 15 and columns 20 to 63, so the side shadow falls on columns 64 and 65, one
  // row lower than the window. The sampled cell must be painted before this call; its 0x4E gives
  // shadow attribute 0x40, background kept and foreground 0.
  DrawWindow(console, {10, 20, 6, 44}, {{14, 0}, kFrameDouble, kShadowSampledRight}, "Query");
  EXPECT_EQ(console.Text(10, 20, 38), "╔═════════════════ ");
  EXPECT_EQ(console.Text(11, 20, 63), "║" + std::string(42, ' ') + "║");
  EXPECT_EQ(console.Text(15, 20, 20), "╚");
  EXPECT_EQ(console.Text(10, 38, 44), " Query ");
  for (int row = 11; row <= 16; ++row) {
    EXPECT_EQ(console.Text(row, 64, 65), "▒▒") << row;
    EXPECT_EQ(Attr(row, 64), 0x40) << row;
  }
  EXPECT_EQ(console.Text(10, 64, 65), "..");
  EXPECT_EQ(console.Text(16, 21, 21), ".");
  // RowBytes is indexed from 0, so offset 21 is column 22, where the bottom shadow starts, two
  // cells in from the left edge.
  EXPECT_EQ(console.RowBytes(16).substr(21, 42), std::string(42, kShadeMedium));
  EXPECT_EQ(Attr(16, 22), 0x40);
}

TEST_F(WindowTest, FitTestDrawsNothingWhenAnyEdgeIsOff) {
  struct Case {
    // In turn: last column 40 + 42 - 1 = 81, top row 0, last row 21 + 6 - 1 = 26, left column 0.
    Rect area;
  } cases[] = {{{5, 40, 5, 42}}, {{0, 10, 5, 10}}, {{21, 10, 6, 10}}, {{5, 0, 5, 10}}};
  for (const Case& c : cases) {
    // Repaints all 80 x 25 cells, so nothing drawn by the previous case can reach this one.
    SetUp();
    ScreenSave before;
    SaveScreen(console, before);
    DrawWindow(console, c.area, {kReverse, kFrameSingle, kShadowSeeThroughRight}, "T");
    ScreenSave after;
    SaveScreen(console, after);
    EXPECT_EQ(before, after) << c.area.top << "," << c.area.left;
  }
}

TEST_F(WindowTest, ShadowSidesFollowTheScreenEdges) {
  // Right edge at 79: no side shadow, bottom shadow kept.
  DrawWindow(console, {5, 70, 4, 10}, {kReverse, kFrameSingle, kShadowBlackRight});
  // The side shadow needs columns 80 and 81. It is dropped whole, not cut to the one column that
  // exists.
  EXPECT_EQ(Char(6, 80), '.');
  EXPECT_EQ(Char(9, 72), kShadeMedium);
  EXPECT_EQ(Attr(9, 72), 0);
  SetUp();
  // Last row 25: no bottom shadow, side shadow drawn on the rows that exist.
  DrawWindow(console, {22, 10, 4, 10}, {kReverse, kFrameSingle, kShadowBlackRight});
  EXPECT_EQ(Char(23, 20), kShadeMedium);
  EXPECT_EQ(Char(25, 21), kShadeMedium);
  SetUp();
  // Odd shadow at left column 2 would need columns 0 and 1.
  DrawWindow(console, {5, 2, 4, 10}, {kReverse, kFrameSingle, kShadowBlackLeft});
  EXPECT_EQ(Char(6, 1), '.');
  EXPECT_EQ(Char(9, 2), kShadeMedium);
  // The window ends at column 11, and a left shadow stops two cells short of that, at column 9.
  EXPECT_EQ(Char(9, 9), kShadeMedium);
  EXPECT_EQ(Char(9, 10), '.');
}

TEST_F(WindowTest, SeeThroughShadowKeepsCharactersInGrey) {
  PutText(console, 9, 30, "abcdefghijk", 0x1E);
  DrawWindow(console, {5, 28, 4, 9}, {{0, 2}, kFrameDoubleVertical, kShadowSeeThroughRight});
  // Odd width 9: exactly 7 cells of row 9 from column 30, characters kept.
  for (int column = 30; column <= 36; ++column) {
    EXPECT_EQ(Attr(9, column), 7) << column;
  }
  EXPECT_EQ(Attr(9, 29), 0x1E);
  // Columns 37 and 38 belong to the side shadow, which also recolours row 9 without replacing its
  // characters.
  EXPECT_EQ(console.Text(9, 30, 38), "abcdefghi");
  for (int row = 6; row <= 9; ++row) {
    EXPECT_EQ(Attr(row, 37), 7);
    EXPECT_EQ(Attr(row, 38), 7);
  }
  EXPECT_EQ(Char(7, 37), '.');
  EXPECT_EQ(Attr(5, 37), 0x1E);
}

TEST_F(WindowTest, TitlePlacementsAndLimits) {
  // With 20 columns, " File " leaves 14 spare cells, 7 on each side, so it starts at 5 + 7 = 12.
  // Fifteen letters padded to 17 leave 3, and the half cell rounds up to 2, giving column 7; in
  // the Query test 37 spare cells round down to 18. Rounding halves to even fits both, plain
  // truncation does not. Sixteen letters padded to 18 would fill the whole inner width, and the
  // title is then left out, not shortened.
  struct Case {
    FrameStyle style;
    TitlePlacement placement;
    std::string title;
    int row, column;
    std::string text;  // code page 437; "" when no title may appear
  } cases[] = {
      {kFrameSingle, kTitleAtTop, "File", 5, 12, " File "},
      {kFrameSingle, kTitleAtTopJoined, "File", 5, 11, "\xB4 File \xC3"},
      {kFrameDouble, kTitleAtBottom, "File", 9, 12, " File "},
      {kFrameDouble, kTitleAtBottomJoined, "File", 9, 11, "\xB5 File \xC6"},
      {kFrameNone, kTitleAtTopJoined, "File", 5, 13, "File"},
      {kFrameSingle, kTitleAtTop, std::string(15, 'x'), 5, 7, " " + std::string(15, 'x') + " "},
      {kFrameSingle, kTitleAtTop, std::string(16, 'x'), 5, 6, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawWindow(console, {5, 5, 5, 20}, {kReverse, c.style, kShadowNone, c.placement}, c.title);
    if (c.text.empty()) {
      EXPECT_EQ(console.RowBytes(5).substr(5, 18), std::string(18, kBoxHorizontal));
    } else {
      EXPECT_EQ(console.RowBytes(c.row).substr(c.column - 1, c.text.size()), c.text)
          << c.style << "/" << c.placement;
    }
  }
}

// Every frame style's characters, as a 4 x 3 window shows them (code page 437).
TEST_F(WindowTest, FrameCharactersOfEveryStyle) {
  struct Case {
    FrameStyle style;
    std::string top, middle, bottom;
  } cases[] = {
      {kFrameNone, "   ", "   ", "   "},
      {kFrameSingle, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {kFrameDouble, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
      {kFrameDoubleHorizontal, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {kFrameDoubleVertical, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
      {kFrameBlock, "\xDB\xDF\xDB", "\xDB \xDB", "\xDB\xDC\xDB"},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawWindow(console, {5, 5, 4, 3}, {kReverse, c.style});
    EXPECT_EQ(console.RowBytes(5).substr(4, 3), c.top) << c.style;
    EXPECT_EQ(console.RowBytes(6).substr(4, 3), c.middle) << c.style;
    EXPECT_EQ(console.RowBytes(7).substr(4, 3), c.middle) << c.style;
    EXPECT_EQ(console.RowBytes(8).substr(4, 3), c.bottom) << c.style;
    EXPECT_EQ(Attr(6, 6), 0x70) << c.style;
  }
}

TEST(PutTextTest, WrapsToNextRowAndDropsPastTheEnd) {
  HeadlessConsole console;
  PutText(console, 1, 79, "abc", 7);
  EXPECT_EQ(console.Text(1, 79, 80), "ab");
  EXPECT_EQ(console.Text(2, 1, 1), "c");
  // Cell number is (25 - 1) * 80 + 79 = 1999 for 'x', so 'y' takes cell 2000, the last one.
  PutText(console, 25, 79, "xyz", 7);  // 'z' would be cell 2001
  EXPECT_EQ(console.Text(25, 79, 80), "xy");
  WriteAt(console, 3, 1, "A", {15, 1});
  // Foreground 15 and background 1 pack into 1 * 16 + 15 = 31.
  EXPECT_EQ(console.CellAttr(3, 1), 31);
}

TEST(Cp437Test, GlyphsBothWays) {
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(Cp437ToUnicode(0x1A), U'\u2192');
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20) continue;
    // Two bytes sharing one Unicode character would fail here, since only one of them could come
    // back. Bytes 0 and 0x20 are outside this check.
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
  }
}

}  // namespace
}  // namespace mkt
