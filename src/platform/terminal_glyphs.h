#pragma once
// How a code page 437 byte is drawn on a terminal that cannot show Unicode:
// lines, corners, blocks and a few symbols come from the terminal's own
// line-drawing set, everything else from plain ASCII.

#include <cstdint>

namespace mkt {

struct NarrowGlyph {
  // True: `ch` names a character of the VT100 line-drawing set ('q' horizontal
  // line, 'l' upper left corner, ...), as terminal descriptions list them.
  bool lineDrawing;
  char ch;
};

NarrowGlyph NarrowGlyphFor(std::uint8_t byte);

}  // namespace mkt
