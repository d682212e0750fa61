#pragma once
// Turns the screen buffer into the bytes that bring a terminal up to date.
// A pure function of what the terminal was last sent, the new screen (only
// the rows it marks as changed are looked at), the cursor and the terminal's
// capabilities: no I/O, nothing global, so it can be checked by replaying its
// bytes on a model terminal. Where the new screen shows rows the terminal
// already shows one row higher or lower (the grid scrolled by a row), the
// terminal moves them itself and only the row that comes in is drawn.

#include <array>
#include <string>

#include "platform/screen_buffer.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_strings.h"

namespace mkt {

inline constexpr int kUnknownRendition = -1;  // nothing known: the next change starts with sgr0
inline constexpr int kPlainRendition =
    -2;  // just after sgr0: no attributes, the terminal's colours

// What the terminal was last sent, and the state it was left in.
struct ShownScreen {
  ScreenSave cells{};
  bool valid = false;  // false: nothing known; the next update clears and paints everything
  int rendition = kUnknownRendition;
  bool acsOn = false;  // a terminal starts in its normal character set
  int cursorRow = -1;  // 0-based; -1 where unknown
  int cursorColumn = -1;
  int cursorState = -1;  // 1 shown, 0 hidden, -1 unknown

  // After a stop, when the terminal may be in any state and show anything.
  void Forget() {
    *this = ShownScreen{};
    acsOn = true;  // unknown counts as on, so the first use turns it off
  }
};

// Where the program wants the cursor: 1-based, as the console keeps it.
struct ScreenCursor {
  int row;
  int column;
  bool visible;
};

struct TerminalScreen {
  const TerminalCapabilities& caps;
  const TerminalGlyphs& glyphs;
  TerminalStrings& strings;  // of caps
  int width;  // in columns: erasing to the end of a wider line would paint beyond the screen
  int rows;   // the terminal's lines: a scroll region is given back as all of them
};

// The bytes that show `screen` and the cursor; `shown` becomes what the
// terminal holds after them. Rows `screen` does not count as changed must
// show what `shown` holds: the caller takes the changed rows once they are
// sent.
std::string UpdateScreen(const TerminalScreen& terminal, ShownScreen& shown,
                         const ScreenBuffer& screen, ScreenCursor cursor);
// The same bytes appended to `out`: a caller that keeps its string, emptied
// between updates, sends each one without allocating.
void UpdateScreen(const TerminalScreen& terminal, ShownScreen& shown, const ScreenBuffer& screen,
                  ScreenCursor cursor, std::string& out);

// A terminal smaller than the screen gets a notice instead.
std::string TooSmallNotice(const TerminalScreen& terminal, int rows, ShownScreen& shown);
void TooSmallNotice(const TerminalScreen& terminal, int rows, ShownScreen& shown, std::string& out);

}  // namespace mkt
