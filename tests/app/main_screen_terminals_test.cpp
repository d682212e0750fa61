// The main screen as real terminals show it: every screen the program waits
// on is sent through the screen writer for the system's descriptions of four
// terminals and replayed on the model terminal, which must show it cell for
// cell; a scroll of the grid by one row sends about one row.

#include <string>
#include <vector>

#include "model/grade_computation.h"
#include "support/program_fixture.h"
#include "terminal/screen_replay.h"

namespace mkt {
namespace {

using testing::ExpectShows;
using testing::GlyphsFor;
using testing::ModelOf;
using testing::Profile;
using testing::RealProfile;
using testing::VirtualTerminal;

struct Shot {
  ScreenBuffer screen;
  ScreenCursor cursor;
};

class MainScreenTerminalsTest : public testing::ProgramTest {
 protected:
  // Each key after a pause, so the program waits (and is seen) after each.
  void Keys(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      console.Pause();
      console.Press(key);
    }
  }
  std::vector<Shot> Run() {
    std::vector<Shot> shots;
    console.OnWait([&shots](const HeadlessConsole& c) {
      shots.push_back({c.Screen(), {c.CursorRow(), c.CursorColumn(), c.CursorVisible()}});
    });
    RunMainLoop();
    return shots;
  }
};

TEST_F(MainScreenTerminalsTest, EveryScreenShowsAndAScrollSendsOneRow) {
  UseColor();
  for (int row = 1; row <= 30; ++row) {
    program.openClass.book.SetLastName(row, "Last" + std::to_string(row));
    program.openClass.book.SetFirstName(row, "First" + std::to_string(row));
    program.openClass.book.SetGrade(1, row, 1, std::to_string(50 + row));
    program.openClass.book.SetGrade(1, row, 3, std::to_string(90 - row));
  }
  RecomputeAllFigures(program.openClass.book);
  program.view.redrawCode = kRedrawGrid;  // as after a class is loaded
  const Key down = key::kDown, up = key::kUp;
  std::vector<Key> keys(19, down);  // to student 20
  const std::size_t firstScroll = keys.size() + 1;
  keys.insert(keys.end(), 3, down);  // the grid scrolls three times
  keys.insert(keys.end(), 19, up);
  const std::size_t upScroll = keys.size() + 1;
  keys.insert(keys.end(), 3, up);  // and back
  for (const Key& key : {key::kRight, key::kRight, key::kDown, key::kEnd, key::kHome, key::kF1}) {
    keys.push_back(key);
  }
  keys.push_back(key::kEsc);
  keys.push_back(key::kF6);
  keys.push_back(key::kRight);
  keys.push_back(key::kEsc);
  Keys(keys);
  const std::vector<Shot> shots = Run();
  ASSERT_GT(shots.size(), keys.size());
  for (const char* type : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
    const Profile p = RealProfile(type, std::string(type) != "vt100");
    const TerminalGlyphs glyphs = GlyphsFor(p);
    TerminalStrings strings(p.caps);
    const TerminalScreen terminal{p.caps, glyphs, strings, p.width, p.lines};
    VirtualTerminal vt = ModelOf(p);
    ShownScreen shown;
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const std::string bytes = UpdateScreen(terminal, shown, shots[i].screen, shots[i].cursor);
      vt.Feed(bytes);
      ExpectShows(vt, p, glyphs, shots[i].screen, shots[i].cursor,
                  std::string(type) + ", screen " + std::to_string(i));
      if (::testing::Test::HasFailure()) return;
      // Shot i is the screen after key i: the new row, and the cursor's
      // cell drawn in its old row and its new one.
      const bool scrolled =
          (i >= firstScroll && i < firstScroll + 3) || (i >= upScroll && i < upScroll + 3);
      if (scrolled) {
        EXPECT_LT(bytes.size(), 200u) << type << ", screen " << i;
      }
    }
  }
}

}  // namespace
}  // namespace mkt
