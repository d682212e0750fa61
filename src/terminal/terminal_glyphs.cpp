/*
 * Works out, for one terminal, what to send for each of the 256 character bytes and what video
 * state each of the 256 attribute bytes needs. BuildTerminalGlyphs first asks NarrowGlyphFor for a
 * fallback, then settles on UTF-8, the terminal's own line-drawing character or plain ASCII.
 * RenditionOf fills the attribute half independently of the characters. No state is kept between
 * calls: the result depends on the capabilities, the utf8 flag and, through wcwidth, the locale.
 */
#include "terminal/terminal_glyphs.h"

#include <array>
#include <cwchar>
#include <utility>

#include "codepage/cp437.h"
#include "codepage/letters.h"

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

struct Symbol {
  std::uint8_t byte;
  NarrowGlyph glyph;
};
constexpr std::array<Symbol, 31> kSymbols = {{
    {0x04, {true, '`'}},  {0x07, {false, '*'}}, {0x09, {false, 'o'}}, {0x10, {false, '>'}},
    {0x11, {false, '<'}}, {0x12, {false, '|'}}, {0x18, {true, '-'}},  {0x19, {true, '.'}},
    {0x1A, {true, '+'}},  {0x1B, {true, ','}},  {0x1D, {false, '-'}}, {0x1E, {false, '^'}},
    {0x1F, {false, 'v'}}, {0x9B, {false, 'c'}}, {0x9C, {true, '}'}},  {0x9D, {false, 'Y'}},
    {0x9E, {false, 'P'}}, {0xA6, {false, 'a'}}, {0xA7, {false, 'o'}}, {0xAB, {false, '2'}},
    {0xAC, {false, '4'}}, {0xAE, {false, '<'}}, {0xAF, {false, '>'}}, {0xE1, {false, 'B'}},
    {0xE3, {true, '{'}},  {0xF1, {true, 'g'}},  {0xF2, {true, 'z'}},  {0xF3, {true, 'y'}},
    {0xF8, {true, 'f'}},  {0xF9, {true, '~'}},  {0xFA, {true, '~'}},
}};

// ASCII stand-ins for line-drawing letters a terminal does not map.
char AsciiForLineDrawing(char letter) {
  constexpr std::array<std::pair<char, char>, 16> kStandIns = {{
      {'q', '-'},
      {'x', '|'},
      {'a', ':'},
      {'0', '#'},
      {'`', '+'},
      {'n', '+'},
      {',', '<'},
      {'+', '>'},
      {'.', 'v'},
      {'-', '^'},
      {'}', 'f'},
      {'{', '*'},
      {'g', '#'},
      {'y', '<'},
      {'z', '>'},
      {'f', '\''},
  }};
  for (const auto& [from, to] : kStandIns) {
    if (from == letter) return to;
  }
  // Reached by the letters not listed above, such as 'l', 'k' and 't'.
  return letter == '~' ? 'o' : '+';  // '+' for corners and tees
}

// PC colours number red, green, blue from bit 2 down; ANSI ones from bit 0 up.
int AnsiColor(int pc) {
  // Swaps bits 0 and 2 and keeps bit 1, so 1 becomes 4 and 6 becomes 3.
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

int RenditionOf(const TerminalCapabilities& caps, int attr) {
  const int fg = attr & 0xF;
  const int bg = (attr >> 4) & 0x7;  // blink ignored
  // Without colours only background 7 shows, as reverse: 0x70 gives reverse, 0x1F just bold.
  if (!caps.colors) return (bg == 7 ? kReverseRendition : 0) | (fg & 8 ? kBoldRendition : 0);
  const int base = caps.pcColorOrder ? (fg & 7) : AnsiColor(fg & 7);
  // With ANSI order and bright colours, 0x1E gives foreground 3 + 8 = 11 and background 4, packed
  // as 0x4B; without bright colours it is 0x43 plus bold.
  int r = (caps.brightColors && (fg & 8) ? base + 8 : base) |
          ((caps.pcColorOrder ? bg : AnsiColor(bg)) << 4);
  if (!caps.brightColors && (fg & 8)) r |= kBoldRendition;
  return r;
}

}  // namespace

TerminalGlyphs BuildTerminalGlyphs(const TerminalCapabilities& caps, bool utf8) {
  TerminalGlyphs glyphs;
  std::array<char, 128> acsMap{};  // line-drawing letter -> what the terminal draws it with
  // With no string to enter the alternate set the map stays all zero, so every line-drawing byte
  // falls through to ASCII.
  if (!caps.smacs.empty()) {
    // The string is a list of pairs; an odd last character is ignored.
    for (std::size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(caps.acsc[i]);
      if (letter < acsMap.size()) acsMap[letter] = caps.acsc[i + 1];
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp = static_cast<std::uint8_t>(byte);
    const NarrowGlyph plain = NarrowGlyphFor(cp);
    Glyph& glyph = glyphs.glyph[byte];
    if (utf8) {
      const auto wide = static_cast<wchar_t>(Cp437ToUnicode(cp));
      // A glyph of any other width would shift the rest of the row against the cells the writer
      // counts.
      if (wcwidth(wide) == 1) {
        glyph = Cp437ToUtf8(std::string(1, static_cast<char>(cp)));
      } else {
        // A line-drawing `ch` is only a code letter, so sending it here would show a stray 'q' or
        // 'x'.
        glyph = std::string(1, plain.lineDrawing ? '?' : plain.ch);
      }
    } else if (!plain.lineDrawing) {
      glyph = std::string(1, plain.ch);
    } else if (const char mapped = acsMap[static_cast<unsigned char>(plain.ch) & 0x7F]) {
      glyph = std::string(1, mapped);
      glyphs.inAcs[byte] = true;
    } else {
      glyph = std::string(1, AsciiForLineDrawing(plain.ch));
    }
  }
  for (int attr = 0; attr < 256; ++attr) glyphs.renditionOf[attr] = RenditionOf(caps, attr);
  return glyphs;
}

NarrowGlyph NarrowGlyphFor(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return {false, static_cast<char>(byte)};
  if (byte == 0 || byte == 0xFF) return {false, ' '};
  // 0xC4 is index 20, 'q', the horizontal line.
  if (byte >= 0xB0 && byte <= 0xDF) return {true, kBoxLetters[byte - 0xB0]};
  // Searched before the letters, since 0x9B to 0x9E also lie in their range.
  for (const Symbol& symbol : kSymbols) {
    if (symbol.byte == byte) return symbol.glyph;
  }
  // Accented letters by their base letter.
  if (const char plain = BaseLetter(static_cast<char>(byte));
      byte >= 0x80 && byte <= 0xA5 && plain) {
    return {false, plain};
  }
  if (byte == 0xFE) return {true, '0'};
  return {false, '?'};
}

}  // namespace mkt
