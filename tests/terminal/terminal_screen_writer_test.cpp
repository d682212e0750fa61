#include "terminal/terminal_screen_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

#include "terminal/virtual_terminal.h"

namespace mkt {
namespace {

using testing::VirtualTerminal;

// Terminals the writer must serve, with the strings of their kind.
struct Profile {
  const char* name;
  TerminalCapabilities caps;
  bool utf8;
  int width = kScreenColumns;
};

TerminalCapabilities Ansi() {
  TerminalCapabilities c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.sgr0 = "\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.clear = "\x1b[H\x1b[2J";
  c.smacs = "\x0e";
  c.rmacs = "\x0f";
  c.acsc = "``aaffggjjkkllmmnnooqqssttuuvvwwxxyyzz{{||}}~~";
  c.autoMargin = true;
  c.newlineGlitch = true;
  return c;
}

TerminalCapabilities Colors(TerminalCapabilities c, bool bright, bool bce) {
  c.colors = true;
  c.brightColors = bright;
  c.setaf =
      bright ? "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m" : "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  if (bce) {
    c.ech = "\x1b[%p1%dX";
    c.el = "\x1b[K";
  }
  return c;
}

std::vector<Profile> Profiles() {
  std::vector<Profile> profiles;
  profiles.push_back(
      {"xterm-like: 256 colours, background colour erase", Colors(Ansi(), true, true), true});
  profiles.back().caps.smacs = "\x1b(0";
  profiles.back().caps.rmacs = "\x1b(B";
  profiles.back().caps.sgr0 = "\x1b(B\x1b[m";
  profiles.push_back(
      {"screen-like: no background colour erase", Colors(Ansi(), true, false), true});
  profiles.push_back({"linux-like: 8 colours, bold for bright", Colors(Ansi(), false, true), true});
  profiles.push_back({"monochrome with the line-drawing set", Ansi(), false});
  TerminalCapabilities bare = Colors(Ansi(), true, true);
  bare.hpa.clear();
  bare.vpa.clear();
  profiles.push_back({"no row or column addressing", bare, false});
  TerminalCapabilities lastCell = Colors(Ansi(), true, false);
  lastCell.newlineGlitch = false;
  profiles.push_back({"last cell scrolls (am without xenl)", lastCell, true});
  TerminalCapabilities pcOrder = Colors(Ansi(), false, true);
  pcOrder.pcColorOrder = true;
  profiles.push_back({"colours in PC order (setf/setb)", pcOrder, true});
  profiles.push_back({"wider than the screen", Colors(Ansi(), true, true), true, 100});
  return profiles;
}

TerminalGlyphs GlyphsFor(const Profile& profile) {
  // Unicode glyphs only where the locale knows their width, as on a real terminal.
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TerminalGlyphs glyphs = BuildTerminalGlyphs(profile.caps, profile.utf8);
  std::setlocale(LC_CTYPE, old.c_str());
  return glyphs;
}

// Every cell the writer draws shows on the model as the glyph and colours of
// the screen buffer's cell; blanks only need the right background.
void ExpectShows(const VirtualTerminal& vt, const Profile& p, const TerminalGlyphs& glyphs,
                 const ScreenBuffer& screen, ScreenCursor cursor, const std::string& step) {
  ASSERT_TRUE(vt.Errors().empty()) << step << ": " << vt.Errors().front();
  const bool skipLast = p.caps.autoMargin && !p.caps.newlineGlitch;
  int wrong = 0;
  for (int cell = 0; cell < kScreenCells && wrong < 3; ++cell) {
    if (skipLast && cell == kScreenCells - 1) continue;
    const auto& shown = vt.At(cell / kScreenColumns, cell % kScreenColumns);
    const std::string& glyph = glyphs.glyph[screen.Char(cell)];
    const int r = glyphs.renditionOf[screen.Attr(cell)];
    bool same = shown.glyph == glyph && shown.acs == glyphs.inAcs[screen.Char(cell)] &&
                shown.reverse == ((r & kReverse) != 0);
    if (p.caps.colors) same = same && shown.bg == ((r >> 4) & 7);
    if (glyph != " ") {
      same = same && shown.bold == ((r & kBold) != 0);
      if (p.caps.colors) same = same && shown.fg == (r & 0xF);
    }
    if (!same) {
      ++wrong;
      ADD_FAILURE() << step << ": cell row " << cell / kScreenColumns + 1 << " column "
                    << cell % kScreenColumns + 1 << " shows '" << shown.glyph << "' fg " << shown.fg
                    << " bg " << shown.bg << ", wanted '" << glyph << "' rendition " << r;
    }
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = kScreenColumns; column < p.width; ++column) {
      // Blank in the terminal's own colours: erasing to the end of the line
      // would paint it.
      EXPECT_EQ(vt.At(row, column).glyph, " ") << step << ": beyond the screen";
      EXPECT_EQ(vt.At(row, column).bg, -1) << step << ": beyond the screen";
    }
  }
  const bool visible = cursor.visible && cursor.row >= 1 && cursor.row <= kScreenRows &&
                       cursor.column >= 1 && cursor.column <= kScreenColumns;
  EXPECT_EQ(vt.CursorVisible(), visible) << step;
  if (visible) {
    EXPECT_EQ(vt.Row(), cursor.row - 1) << step;
    EXPECT_EQ(vt.Column(), cursor.column - 1) << step;
    EXPECT_FALSE(vt.WrapPending()) << step;
  }
}

// Random changes of the kinds the program makes: text, runs of blanks in
// one colour, recoloured stretches, a few scattered cells.
void Change(ScreenBuffer& screen, std::mt19937& random) {
  static const std::uint8_t kChars[] = {' ',  ' ',  ' ',  'A',  'b',  '7',  0xC4, 0xB3,
                                        0xC9, 0xDB, 0xB0, 0x82, 0x00, 0xFF, 0x18, 0xE3};
  static const std::uint8_t kAttrs[] = {0x07, 0x17, 0x70, 0x1F, 0x4E, 0x0F, 0x87, 0x71, 0x00};
  auto pick = [&random](auto& from) { return from[random() % std::size(from)]; };
  const int changes = static_cast<int>(random() % 6);
  for (int i = 0; i < changes; ++i) {
    const int start = static_cast<int>(random() % kScreenCells);
    const int length = static_cast<int>(random() % (i == 0 ? 400 : 90)) + 1;
    const std::uint8_t attr = pick(kAttrs);
    const int kind = static_cast<int>(random() % 4);
    const std::uint8_t ch = pick(kChars);
    for (int cell = start; cell < std::min(kScreenCells, start + length); ++cell) {
      switch (kind) {
        case 0:
          screen.Set(cell, pick(kChars), attr);
          break;
        case 1:
          screen.Set(cell, ' ', attr);
          break;
        case 2:
          screen.Set(cell, screen.Char(cell), attr);
          break;
        default:
          if (random() % 7 == 0) screen.Set(cell, ch, pick(kAttrs));
          break;
      }
    }
  }
}

TEST(TerminalScreenWriterTest, ReplayedUpdatesShowTheNewScreen) {
  for (const Profile& p : Profiles()) {
    const TerminalGlyphs glyphs = GlyphsFor(p);
    const TerminalScreen terminal{p.caps, glyphs, p.width};
    std::mt19937 random(20240611);
    for (int run = 0; run < 3; ++run) {
      VirtualTerminal vt(kScreenRows, p.width, p.caps.autoMargin, p.caps.newlineGlitch);
      ShownScreen shown;
      ScreenBuffer screen;
      for (int step = 0; step < 150; ++step) {
        Change(screen, random);
        const ScreenCursor cursor{static_cast<int>(random() % 27), static_cast<int>(random() % 82),
                                  random() % 3 != 0};
        if (step == 75) {
          // Back from a stop: the terminal may be in its line-drawing set and any colour.
          vt.Feed("\x1b[1;7;45m" + p.caps.smacs);
          shown.Forget();
        }
        vt.Feed(UpdateScreen(terminal, shown, screen, cursor));
        ExpectShows(vt, p, glyphs, screen, cursor,
                    std::string(p.name) + ", run " + std::to_string(run) + ", step " +
                        std::to_string(step));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(TerminalScreenWriterTest, SendsNothingWhenNothingChanged) {
  for (const Profile& p : Profiles()) {
    const TerminalGlyphs glyphs = GlyphsFor(p);
    const TerminalScreen terminal{p.caps, glyphs, p.width};
    ShownScreen shown;
    ScreenBuffer screen;
    for (int cell = 0; cell < kScreenCells; ++cell) screen.Set(cell, 'x', 0x1E);
    EXPECT_FALSE(UpdateScreen(terminal, shown, screen, {5, 5, true}).empty()) << p.name;
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 5, true}), "") << p.name;
    // One changed cell in the colours around it, one cell right of the
    // cursor: the cell between is shorter than a move, no attributes.
    screen.Set(ScreenBuffer::Index(5, 6), 'y', 0x1E);
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 7, true}), "xy") << p.name;
    screen.Set(ScreenBuffer::Index(12, 40), 'z', 0x1E);
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 7, true}), "\x1b[12;40Hz\x1b[5;7H")
        << p.name;
  }
}

TEST(TerminalScreenWriterTest, TooSmallTerminalGetsANoticeThenAFullPaint) {
  const Profile p = Profiles().front();
  const TerminalGlyphs glyphs = GlyphsFor(p);
  ShownScreen shown;
  ScreenBuffer screen;
  screen.Set(0, 'Q', 0x07);
  // The notice for 60 x 20, then the terminal grows to 80 x 25.
  VirtualTerminal vt(kScreenRows, kScreenColumns, true, true);
  vt.Feed(TooSmallNotice({p.caps, glyphs, 60}, 20, shown));
  EXPECT_TRUE(vt.Errors().empty());
  EXPECT_EQ(vt.At(9, 11).glyph, "M");  // "Marktally needs ..." centred
  vt.Feed(UpdateScreen({p.caps, glyphs, kScreenColumns}, shown, screen, {1, 1, false}));
  ExpectShows(vt, p, glyphs, screen, {1, 1, false}, "after the notice");
}

}  // namespace
}  // namespace mkt
