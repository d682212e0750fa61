#pragma once
// Replaying the screen writer's bytes on the model terminal: the terminals to
// serve (made-up ones, and the system's own descriptions of real ones), and
// the check that the model shows what the screen buffer holds.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/screen_buffer.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_screen_writer.h"
#include "terminal/virtual_terminal.h"

namespace mkt::testing {

struct Profile {
  std::string name;
  TerminalCapabilities caps;
  bool utf8;
  int width = kScreenColumns;
  int lines = kScreenRows;
};

// The installed description of a terminal type, as the console reads it.
inline Profile RealProfile(const char* type, bool utf8) {
  Profile profile{type, {}, utf8};
  if (LoadTerminalDescription(type)) {
    profile.caps = ReadTerminalCapabilities();
    UnloadTerminalDescription();
  } else {
    ADD_FAILURE() << "no terminal description for " << type;
  }
  return profile;
}

inline TerminalGlyphs GlyphsFor(const Profile& profile) {
  // Unicode glyphs only where the locale knows their width, as on a real terminal.
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TerminalGlyphs glyphs = BuildTerminalGlyphs(profile.caps, profile.utf8);
  std::setlocale(LC_CTYPE, old.c_str());
  return glyphs;
}

inline VirtualTerminal ModelOf(const Profile& p) {
  return VirtualTerminal(p.lines, p.width, p.caps.autoMargin, p.caps.newlineGlitch);
}

// Every cell the writer draws shows on the model as the glyph and colours of
// the screen buffer's cell; blanks only need the right background.
inline void ExpectShows(const VirtualTerminal& vt, const Profile& p, const TerminalGlyphs& glyphs,
                        const ScreenBuffer& screen, ScreenCursor cursor, const std::string& step) {
  ASSERT_TRUE(vt.Errors().empty()) << step << ": " << vt.Errors().front();
  const bool skipLast = p.caps.autoMargin && !p.caps.newlineGlitch;
  int wrong = 0;
  for (int cell = 0; cell < kScreenCells && wrong < 3; ++cell) {
    if (skipLast && cell == kScreenCells - 1) continue;
    const auto& shown = vt.At(cell / kScreenColumns, cell % kScreenColumns);
    const std::string glyph(glyphs.glyph[screen.Char(cell)].Text());
    const int r = glyphs.renditionOf[screen.Attr(cell)];
    bool same = shown.glyph == glyph && shown.acs == glyphs.inAcs[screen.Char(cell)] &&
                shown.reverse == ((r & kReverseRendition) != 0);
    if (p.caps.colors) same = same && shown.bg == ((r >> 4) & 7);
    if (glyph != " ") {
      same = same && shown.bold == ((r & kBoldRendition) != 0);
      if (p.caps.colors) same = same && shown.fg == (r & 0xF);
    }
    if (!same) {
      ++wrong;
      ADD_FAILURE() << step << ": cell row " << cell / kScreenColumns + 1 << " column "
                    << cell % kScreenColumns + 1 << " shows '" << shown.glyph << "' fg " << shown.fg
                    << " bg " << shown.bg << ", wanted '" << glyph << "' rendition " << r;
    }
  }
  for (int row = 0; row < p.lines; ++row) {
    for (int column = row < kScreenRows ? kScreenColumns : 0; column < p.width; ++column) {
      // Blank in the terminal's own colours: erasing to the end of the line
      // would paint it.
      EXPECT_EQ(vt.At(row, column).glyph, " ") << step << ": beyond the screen";
      EXPECT_EQ(vt.At(row, column).bg, -1) << step << ": beyond the screen";
    }
  }
  const bool visible = cursor.visible && cursor.row >= 1 && cursor.row <= kScreenRows &&
                       cursor.column >= 1 && cursor.column <= kScreenColumns;
  // A terminal that cannot hide its cursor shows it anywhere.
  if (!p.caps.civis.empty()) {
    EXPECT_EQ(vt.CursorVisible(), visible) << step;
  }
  if (visible) {
    EXPECT_EQ(vt.Row(), cursor.row - 1) << step;
    EXPECT_EQ(vt.Column(), cursor.column - 1) << step;
    EXPECT_FALSE(vt.WrapPending()) << step;
  }
}

}  // namespace mkt::testing
