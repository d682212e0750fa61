/*
 * Looks up a table of character bytes with NarrowGlyphFor and checks both halves of each answer:
 * the character, and whether it belongs to the line-drawing set.
 */
#include "terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

struct GlyphCase {
  std::uint8_t byte;
  bool lineDrawing;
  char ch;
};

// Double, single and mixed pieces of one shape share a letter: 0xC9, 0xDA and 0xD6 are each 'l'.
TEST(TerminalGlyphsTest, BoxPiecesUseTheLineDrawingSetByShape) {
  const GlyphCase cases[] = {
      {0xC9, true, 'l'},  {0xBB, true, 'k'},  {0xC8, true, 'm'},  {0xBC, true, 'j'},
      {0xCD, true, 'q'},  {0xBA, true, 'x'},  {0xDA, true, 'l'},  {0xD9, true, 'j'},
      {0xC4, true, 'q'},  {0xB3, true, 'x'},  {0xB5, true, 'u'},  {0xC6, true, 't'},
      {0xC2, true, 'w'},  {0xC1, true, 'v'},  {0xC5, true, 'n'},  {0xD8, true, 'n'},
      {0xD6, true, 'l'},  {0xB7, true, 'k'},  {0xD3, true, 'm'},  {0xBD, true, 'j'},
      {0xB0, true, 'a'},  {0xB1, true, 'a'},  {0xDB, true, '0'},  {0xDF, true, '0'},
      {0x18, true, '-'},  {0x19, true, '.'},  {0x1A, true, '+'},  {0x1B, true, ','},
      {'A', false, 'A'},  {' ', false, ' '},  {0x00, false, ' '}, {0x82, false, 'e'},
      {0xA5, false, 'N'}, {0x01, false, '?'},
  };
  for (const GlyphCase& c : cases) {
    NarrowGlyph glyph = NarrowGlyphFor(c.byte);
    // Cast to int because a failure message would otherwise print the byte as a raw character.
    EXPECT_EQ(glyph.lineDrawing, c.lineDrawing) << static_cast<int>(c.byte);
    EXPECT_EQ(glyph.ch, c.ch) << static_cast<int>(c.byte);
  }
}

}  // namespace
}  // namespace mkt
