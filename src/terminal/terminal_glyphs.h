#pragma once
// What each code page 437 byte and each PC attribute byte become on a given
// terminal: the glyph table (Unicode where the terminal shows it, else its
// line-drawing set or plain ASCII) and the colour table.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/terminal_capabilities.h"

namespace mkt {

struct NarrowGlyph {
  // True: `ch` names a character of the VT100 line-drawing set ('q' horizontal
  // line, 'l' upper left corner, ...), as terminal descriptions list them.
  bool lineDrawing;
  char ch;
};

// How a byte is drawn on a terminal that cannot show Unicode.
NarrowGlyph NarrowGlyphFor(std::uint8_t byte);

// Video state of the terminal, packed: foreground 0-15 and background 0-7
// (from bit 4) as the colour capabilities number them, then bold and reverse.
inline constexpr int kBoldRendition = 1 << 8;
inline constexpr int kReverseRendition = 1 << 9;

// A glyph's bytes kept in place (the UTF-8 of one character at most): the
// writer copies them for every cell it draws.
class Glyph {
 public:
  Glyph& operator=(std::string_view text) {
    size_ = static_cast<std::uint8_t>(std::min(text.size(), bytes_.size()));
    std::copy_n(text.data(), size_, bytes_.data());
    return *this;
  }
  std::string_view Text() const { return {bytes_.data(), size_}; }
  bool IsBlank() const { return size_ == 1 && bytes_[0] == ' '; }

 private:
  std::array<char, 7> bytes_{};
  std::uint8_t size_ = 0;
};

struct TerminalGlyphs {
  std::array<Glyph, 256> glyph{};      // what is sent for each code page 437 byte
  std::array<bool, 256> inAcs{};       // sent in the alternate character set
  std::array<int, 256> renditionOf{};  // by PC attribute byte
};

// utf8: the terminal takes UTF-8; characters wider than one cell (by the
// current locale) are not sent as such.
TerminalGlyphs BuildTerminalGlyphs(const TerminalCapabilities& caps, bool utf8);

}  // namespace mkt
