#include "platform/terminal_glyphs.h"

#include <array>

namespace mkt {
namespace {

// Line-drawing letters for 0xB0..0xDF: shades, then every box piece by the
// directions it joins (double lines fall back to single ones), then blocks.
constexpr char kBoxLetters[] =
    "aaa"               // B0..B2 shades: checker board
    "xuuukkuxkjjjk"     // B3..BF
    "mvwtqnttmlvwtqnv"  // C0..CF
    "vwwmmllnnjl"       // D0..DA
    "00000";            // DB..DF blocks

// Accented letters 0x80..0xA5 by their base letter.
constexpr char kLatin[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";

struct Symbol {
  std::uint8_t byte;
  NarrowGlyph glyph;
};
constexpr std::array<Symbol, 28> kSymbols = {{
    {0x04, {true, '`'}},  {0x07, {false, '*'}}, {0x09, {false, 'o'}}, {0x10, {false, '>'}},
    {0x11, {false, '<'}}, {0x12, {false, '|'}}, {0x18, {true, '-'}},  {0x19, {true, '.'}},
    {0x1A, {true, '+'}},  {0x1B, {true, ','}},  {0x1D, {false, '-'}}, {0x1E, {false, '^'}},
    {0x1F, {false, 'v'}}, {0x9C, {true, '}'}},  {0xA6, {false, 'a'}}, {0xA7, {false, 'o'}},
    {0xAB, {false, '2'}}, {0xAC, {false, '4'}}, {0xAE, {false, '<'}}, {0xAF, {false, '>'}},
    {0xE1, {false, 'B'}}, {0xE3, {true, '{'}},  {0xF1, {true, 'g'}},  {0xF2, {true, 'z'}},
    {0xF3, {true, 'y'}},  {0xF8, {true, 'f'}},  {0xF9, {true, '~'}},  {0xFA, {true, '~'}},
}};

}  // namespace

NarrowGlyph NarrowGlyphFor(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return {false, static_cast<char>(byte)};
  if (byte == 0 || byte == 0xFF) return {false, ' '};
  if (byte >= 0xB0 && byte <= 0xDF) return {true, kBoxLetters[byte - 0xB0]};
  for (const Symbol& symbol : kSymbols) {
    if (symbol.byte == byte) return symbol.glyph;
  }
  if (byte >= 0x80 && byte <= 0xA5) return {false, kLatin[byte - 0x80]};
  if (byte == 0xFE) return {true, '0'};
  return {false, '?'};
}

}  // namespace mkt
