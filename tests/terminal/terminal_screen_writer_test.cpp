/*
 * Runs the screen writer's output through a model terminal and checks that the model ends up
 * showing the screen buffer. Each test builds the glyphs and strings for a profile, lets
 * UpdateScreen work out the bytes that lead from the ShownScreen to the ScreenBuffer, and feeds
 * them to the model. The ShownScreen is the writer's memory between calls, so it has to stay
 * paired with one terminal and be told when that terminal changed behind its back. Besides
 * correctness, the tests check economy: nothing sent for no change, and little sent for a one-row
 * scroll.
 */
#include "terminal/terminal_screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "terminal/screen_replay.h"

namespace mkt {
namespace {

using testing::ExpectShows;
using testing::GlyphsFor;
using testing::ModelOf;
using testing::Profile;
using testing::RealProfile;
using testing::VirtualTerminal;

// The colourless base that the made-up profiles extend. With autoMargin and newlineGlitch both
// set, a character in the last column leaves the wrap pending, so even the bottom right cell can
// be drawn without scrolling.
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
  // The bright form has three ranges: colour 1 gives Esc [31m, 12 gives Esc [94m (12 less 8 after
  // a 9), and 100 gives Esc [38;5;100m.
  c.setaf =
      bright ? "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m" : "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  // Background colour erase shows in the result only through these two strings; without them
  // blanks have to be written out.
  if (bce) {
    c.ech = "\x1b[%p1%dX";
    c.el = "\x1b[K";
  }
  return c;
}

// Inside the region set by csr, ind on the bottom row moves the band up and ri on the top row
// moves it down.
TerminalCapabilities ScrollRegion(TerminalCapabilities c) {
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.ri = "\x1bM";
  return c;
}

// Both are needed to move a band: one line is deleted at one end and one inserted at the other, so
// the rows outside it stay put.
TerminalCapabilities InsertDeleteLine(TerminalCapabilities c) {
  c.il1 = "\x1b[L";
  c.dl1 = "\x1b[M";
  return c;
}

// The first entry has to stay the xterm-like one at full screen size, since the test of the too
// small terminal takes front().
std::vector<Profile> Profiles() {
  std::vector<Profile> profiles;
  profiles.push_back({"xterm-like: 256 colours, background colour erase",
                      InsertDeleteLine(ScrollRegion(Colors(Ansi(), true, true))), true});
  profiles.back().caps.smacs = "\x1b(0";
  profiles.back().caps.rmacs = "\x1b(B";
  // This sgr0 also leaves the line-drawing set, unlike the one from Ansi(), so a reset changes two
  // states at once.
  profiles.back().caps.sgr0 = "\x1b(B\x1b[m";
  profiles.push_back(
      {"screen-like: no background colour erase", Colors(Ansi(), true, false), true});
  profiles.push_back({"linux-like: 8 colours, bold for bright, insert and delete line",
                      InsertDeleteLine(Colors(Ansi(), false, true)), true});
  profiles.push_back(
      {"monochrome with the line-drawing set and a scroll region", ScrollRegion(Ansi()), false});
  TerminalCapabilities bare = Colors(Ansi(), true, true);
  bare.hpa.clear();
  bare.vpa.clear();
  profiles.push_back({"no row or column addressing", bare, false});
  TerminalCapabilities lastCell = Colors(Ansi(), true, false);
  // Drawing the last cell would now scroll the screen, so ExpectShows leaves that cell out.
  lastCell.newlineGlitch = false;
  profiles.push_back({"last cell scrolls (am without xenl)", lastCell, true});
  TerminalCapabilities pcOrder = Colors(Ansi(), false, true);
  pcOrder.pcColorOrder = true;
  profiles.push_back({"colours in PC order (setf/setb)", pcOrder, true});
  // With 100 columns, ExpectShows also demands that columns 81 to 100 stay blank in the terminal's
  // own colours.
  profiles.push_back({"wider than the screen", Colors(Ansi(), true, true), true, 100});
  profiles.push_back({"wider and taller, with a scroll region",
                      ScrollRegion(Colors(Ansi(), true, true)), true, 100, 30});
  for (const char* type : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
    profiles.push_back(RealProfile(type, std::string(type) != "vt100"));
  }
  return profiles;
}

// Random changes of the kinds the program makes: text, runs of blanks in
// one colour, recoloured stretches, a few scattered cells.
void Change(ScreenBuffer& screen, std::mt19937& random) {
  static const std::uint8_t kChars[] = {' ',  ' ',  ' ',  'A',  'b',  '7',  0xC4, 0xB3,
                                        0xC9, 0xDB, 0xB0, 0x82, 0x00, 0xFF, 0x18, 0xE3};
  static const std::uint8_t kAttrs[] = {0x07, 0x17, 0x70, 0x1F, 0x4E, 0x0F, 0x87, 0x71, 0x00};
  // The array is taken by reference so that std::size still knows its length.
  auto pick = [&random](auto& from) { return from[random() % std::size(from)]; };
  if (random() % 4 == 0) {
    // A band of rows moved by one, with a new row coming in, as the grid scrolls.
    const int top = static_cast<int>(random() % 20);
    // The band has at least four rows and ends on the screen: for top 19 the remainder is 0 to 2,
    // so bottom is 22 to 24.
    const int bottom = top + 3 + static_cast<int>(random() % (kScreenRows - top - 3));
    const bool up = random() % 2 == 0;
    // A copy is needed because, when the band moves down, each row's source has just been
    // overwritten.
    ScreenBuffer before = screen;
    for (int row = top; row <= bottom; ++row) {
      const int from = up ? row + 1 : row - 1;
      for (int column = 0; column < kScreenColumns; ++column) {
        const int cell = row * kScreenColumns + column;
        // For an incoming row `from` may be -1 or one past the last row, so `source` is read only
        // when the row lies inside the band.
        const bool incoming = from < top || from > bottom;
        const int source = from * kScreenColumns + column;
        screen.Set(cell, incoming ? pick(kChars) : before.Char(source),
                   incoming ? pick(kAttrs) : before.Attr(source));
      }
    }
  }
  const int changes = static_cast<int>(random() % 6);
  for (int i = 0; i < changes; ++i) {
    const int start = static_cast<int>(random() % kScreenCells);
    // The first change can cover 400 cells, five full rows; later ones reach 90. Runs go on across
    // row ends and are cut off at the end of the screen.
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
    TerminalStrings strings(p.caps);
    const TerminalScreen terminal{p.caps, glyphs, strings, p.width, p.lines};
    // A fixed seed, started anew for each profile, makes a failure repeatable and puts each
    // profile through the same screens.
    std::mt19937 random(20240611);
    for (int run = 0; run < 3; ++run) {
      VirtualTerminal vt = ModelOf(p);
      ShownScreen shown;
      ScreenBuffer screen;
      for (int step = 0; step < 150; ++step) {
        Change(screen, random);
        // Rows run from 0 to 26 and columns from 0 to 81, so some positions lie just off the
        // screen on either side. ExpectShows wants the cursor hidden there.
        const ScreenCursor cursor{static_cast<int>(random() % 27), static_cast<int>(random() % 82),
                                  random() % 3 != 0};
        if (step == 75) {
          // Back from a stop: the terminal may be in its line-drawing set and any colour.
          vt.Feed("\x1b[1;7;45m" + p.caps.smacs);
          // Without this the writer would trust colours and a character set the terminal no longer
          // has.
          shown.Forget();
        }
        vt.Feed(UpdateScreen(terminal, shown, screen, cursor));
        screen.TakeChangedRows();  // as the console does once they are sent
        ExpectShows(vt, p, glyphs, screen, cursor,
                    std::string(p.name) + ", run " + std::to_string(run) + ", step " +
                        std::to_string(step));
        // An ASSERT inside ExpectShows leaves only that function, so the loops have to be stopped
        // here.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(TerminalScreenWriterTest, SendsNothingWhenNothingChanged) {
  for (const Profile& p : Profiles()) {
    const TerminalGlyphs glyphs = GlyphsFor(p);
    TerminalStrings strings(p.caps);
    const TerminalScreen terminal{p.caps, glyphs, strings, p.width, p.lines};
    ShownScreen shown;
    ScreenBuffer screen;
    // One character and one colour everywhere make the exact bytes below the same for each
    // profile.
    for (int cell = 0; cell < kScreenCells; ++cell) screen.Set(cell, 'x', 0x1E);
    EXPECT_FALSE(UpdateScreen(terminal, shown, screen, {5, 5, true}).empty()) << p.name;
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 5, true}), "") << p.name;
    // One changed cell in the colours around it, one cell right of the
    // cursor: the cell between is shorter than a move, no attributes.
    screen.Set(ScreenBuffer::Index(5, 6), 'y', 0x1E);
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 7, true}), "xy") << p.name;
    screen.Set(ScreenBuffer::Index(12, 40), 'z', 0x1E);
    // Writing 'z' leaves the cursor at column 41 of row 12, so a second move takes it back. The
    // colour is still 0x1E, so none is sent.
    EXPECT_EQ(UpdateScreen(terminal, shown, screen, {5, 7, true}), "\x1b[12;40Hz\x1b[5;7H")
        << p.name;
  }
}

// Screen rows 5 to 24 as a grid of students from `first` on, the one at
// `highlighted` (a screen row) in reverse; a bar above, a status line below.
void DrawGridRows(ScreenBuffer& screen, int first, int highlighted) {
  auto write = [&screen](int row, int column, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.Set(ScreenBuffer::Index(row, column + static_cast<int>(i)),
                 static_cast<std::uint8_t>(text[i]), attr);
    }
  };
  write(1, 1, std::string(80, ' '), 0x70);
  write(25, 1, "File: MATH/ALG1.GP1" + std::string(61, ' '), 0x70);
  for (int row = 5; row <= 24; ++row) {
    // With `first` at 2, row 5 holds student 2 and row 24 student 21.
    const int student = first + row - 5;
    write(row, 1, (student < 10 ? " " : "") + std::to_string(student) + " ", 0x70);
    write(row, 4, " Last" + std::to_string(student) + std::string(20, ' '), 0x17);
    // The order of the writes matters: from student 10 on, the name and its blanks reach column
    // 30, which this overwrites, and the marks then go on top.
    write(row, 30, std::string(50, ' '), 0x17);
    write(row, 40, std::to_string(60 + student) + "   " + std::to_string(90 - student), 0x17);
    if (row == highlighted) write(row, 40, std::to_string(60 + student) + "  ", 0x71);
  }
}

TEST(TerminalScreenWriterTest, OneRowScrollSendsOneRow) {
  for (const Profile& p : Profiles()) {
    const TerminalGlyphs glyphs = GlyphsFor(p);
    TerminalStrings strings(p.caps);
    const TerminalScreen terminal{p.caps, glyphs, strings, p.width, p.lines};
    // Insert and delete line count only as a pair.
    const bool scrolls = !p.caps.csr.empty() || (!p.caps.il1.empty() && !p.caps.dl1.empty());
    VirtualTerminal vt = ModelOf(p);
    ShownScreen shown;
    ScreenBuffer screen;
    DrawGridRows(screen, 1, 24);
    vt.Feed(UpdateScreen(terminal, shown, screen, {24, 40, false}));
    screen.TakeChangedRows();
    struct Step {
      const char* name;
      // From first 1 to 2 the rows move up and student 21 comes in at row 24. The highlight stays
      // on that row, so the row moved to 23 must also lose its reverse cells.
      int first, highlighted;
    } steps[] = {{"Down past the last row", 2, 24},
                 {"again", 3, 24},
                 {"Up to the top row", 3, 5},
                 {"Up above the top row", 2, 5}};
    for (const Step& step : steps) {
      DrawGridRows(screen, step.first, step.highlighted);
      const std::string bytes =
          UpdateScreen(terminal, shown, screen, {step.highlighted, 40, false});
      screen.TakeChangedRows();
      vt.Feed(bytes);
      ExpectShows(vt, p, glyphs, screen, {step.highlighted, 40, false}, p.name + ", " + step.name);
      // This step moves only the highlight, from row 24 to row 5, so neither size limit below
      // applies.
      if (std::string(step.name) == "Up to the top row") continue;
      // The row that comes in and the cursor's two cells, or the whole grid.
      if (scrolls) {
        EXPECT_LT(bytes.size(), 200u) << p.name << ", " << step.name;
      } else {
        EXPECT_GT(bytes.size(), 400u) << p.name << ", " << step.name;
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(TerminalScreenWriterTest, TooSmallTerminalGetsANoticeThenAFullPaint) {
  const Profile p = Profiles().front();
  const TerminalGlyphs glyphs = GlyphsFor(p);
  ShownScreen shown;
  ScreenBuffer screen;
  // Something other than a blank, so the full paint has a glyph to prove itself with.
  screen.Set(0, 'Q', 0x07);
  // The notice for 60 x 20, then the terminal grows to 80 x 25.
  VirtualTerminal vt(kScreenRows, kScreenColumns, true, true);
  TerminalStrings strings(p.caps);
  // The test does not call Forget, so the notice itself has to leave `shown` in a state that makes
  // the next update paint over its text.
  vt.Feed(TooSmallNotice({p.caps, glyphs, strings, 60, 20}, 20, shown));
  EXPECT_TRUE(vt.Errors().empty());
  // Counted from zero, this is the tenth of the notice's 20 lines; the model's own 25 play no
  // part.
  EXPECT_EQ(vt.At(9, 11).glyph, "M");  // "Marktally needs ..." centred
  vt.Feed(UpdateScreen({p.caps, glyphs, strings, kScreenColumns, kScreenRows}, shown, screen,
                       {1, 1, false}));
  ExpectShows(vt, p, glyphs, screen, {1, 1, false}, "after the notice");
}

}  // namespace
}  // namespace mkt
