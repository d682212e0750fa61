/*
 * Checks cursor movement twice over: the move functions are called directly on a bare grid
 * position, then whole key sequences are played through the main loop. In the loop tests the keys
 * are queued first, RunMainLoop uses them up, and the checks then read the program's state and the
 * screen. The program lives on between runs of the loop within a test, so a later run starts from
 * what the earlier one left.
 */
#include "app/main_loop.h"

#include "app/main_screen.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// Gathers the five grid fields in one comparable value, so a single EXPECT_EQ covers the whole
// position and a failure prints all of it.
struct Position {
  int column, row, gradeColumn, page, topRow;
  bool operator==(const Position&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Position.
std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(col " << p.column << " row " << p.row << " g" << p.gradeColumn << " page "
             << p.page << " top " << p.topRow << ")";
}

// Grade column n of a page sits at screen column 40 + 5 * (n - 1), so g4 is at 55 and g8 at 75. In
// these cases code 1 goes with a change of page, 2 with reaching another grade column on the same
// page, and 3 with a vertical move at the top or bottom edge of the grid, even when topRow is
// already at its limit of 0 or 20.
TEST(MoveTest, GridMoves) {
  struct Case {
    const char* name;
    RedrawCode (*move)(Console&, GridPosition&);
    Position before, after;
    int result;
  } cases[] = {
      {"left on last name", MoveLeft, {5, 5, 0, 1, 0}, {5, 5, 0, 1, 0}, 0},
      {"left on first name", MoveLeft, {20, 5, 0, 1, 0}, {5, 5, 0, 1, 0}, 0},
      {"left from g1 page 2", MoveLeft, {40, 7, 1, 2, 3}, {75, 7, 8, 1, 3}, 1},
      {"left from g1 page 1", MoveLeft, {40, 7, 1, 1, 3}, {20, 7, 1, 1, 3}, 0},
      {"left inside page", MoveLeft, {60, 7, 5, 4, 0}, {55, 7, 4, 4, 0}, 2},
      {"right from last name", MoveRight, {5, 9, 0, 1, 0}, {20, 9, 0, 1, 0}, 0},
      {"right from first name", MoveRight, {20, 9, 3, 2, 0}, {40, 9, 1, 2, 0}, 2},
      {"right inside page", MoveRight, {70, 9, 7, 2, 0}, {75, 9, 8, 2, 0}, 2},
      {"right from g8 page 2", MoveRight, {75, 9, 8, 2, 0}, {40, 9, 1, 3, 0}, 1},
      {"right on g8 page 6", MoveRight, {75, 9, 8, 6, 0}, {75, 9, 8, 6, 0}, 0},
      {"down inside grid", MoveDown, {40, 5, 1, 1, 0}, {40, 6, 1, 1, 0}, 0},
      {"down at row 24", MoveDown, {40, 24, 1, 1, 3}, {40, 24, 1, 1, 4}, 3},
      {"down at row 40", MoveDown, {40, 24, 1, 1, 20}, {40, 24, 1, 1, 20}, 3},
      {"up inside grid", MoveUp, {40, 9, 1, 1, 0}, {40, 8, 1, 1, 0}, 0},
      {"up at row 5", MoveUp, {40, 5, 1, 1, 4}, {40, 5, 1, 1, 3}, 3},
      {"up at row 1", MoveUp, {20, 5, 2, 3, 0}, {20, 5, 2, 3, 0}, 3},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    GridPosition g;
    g.cursorColumn = c.before.column, g.cursorRow = c.before.row;
    g.gradeColumn = c.before.gradeColumn, g.page = c.before.page, g.topRow = c.before.topRow;
    // The move changes g in place, so this check has to run before the position is compared.
    EXPECT_EQ(c.move(console, g), c.result) << c.name;
    EXPECT_EQ((Position{g.cursorColumn, g.cursorRow, g.gradeColumn, g.page, g.topRow}), c.after)
        << c.name;
  }
}

// A vertical move must not drain the key queue: the two arrows and the typed 8 come back in order,
// and nothing else follows.
TEST(MoveTest, VerticalMovesKeepEveryWaitingKey) {
  HeadlessConsole console;
  console.Press(key::kDown);
  console.Press(key::kUp);
  console.Type("8");
  GridPosition grid;
  grid.cursorColumn = 40, grid.gradeColumn = 1;
  MoveDown(console, grid);
  MoveUp(console, grid);
  EXPECT_EQ(console.PollKey(), key::kDown);
  EXPECT_EQ(console.PollKey(), key::kUp);
  EXPECT_EQ(console.PollKey(), Key::Character('8'));
  EXPECT_FALSE(console.PollKey());
}

using MainLoopTest = testing::ProgramTest;

TEST_F(MainLoopTest, UnusedKeysBeepPageKeysDoNot) {
  UseColor();
  Type("\x1b\b\t");
  RunMainLoop();
  EXPECT_EQ(console.Beeps().size(), 3u);
  EXPECT_EQ(console.Beeps()[0].hertz, 800);
  // Without this the three beeps above would still be in the list when the page keys are checked.
  console.ClearBeeps();
  Press(key::kPgUp);
  Press(key::kPgDn);
  RunMainLoop();
  EXPECT_TRUE(console.Beeps().empty());
  Press(key::kF9);
  RunMainLoop();
  EXPECT_EQ(console.Beeps().size(), 1u);
}

// The first Right goes from last name to first name, the second reaches g1, and the 17th reaches
// g16. One more gives g17, which is page 3, column 1: (3 - 1) * 8 + 1.
TEST_F(MainLoopTest, RightAcrossPagesShowsColumnInfo) {
  UseColor();
  EditColumn(program.openClass.book, 17,
             [&](GradeColumn& column) { column.description = "Quiz 3"; });
  program.openClass.book.classAverage[16] = 70;
  Press(key::kRight);
  for (int i = 0; i < 16; ++i) Press(key::kRight);  // to g16, the last column of page 2
  Press(key::kRight);                               // to g17 on page 3
  RunMainLoop();
  EXPECT_EQ(program.view.grid.page, 3);
  EXPECT_EQ(program.view.grid.gradeColumn, 1);
  EXPECT_EQ(Text(4, 40, 42), "g17");
  EXPECT_EQ(Text(25, 40, 62), "│ Test/Assignmt: Quiz 3");
  EXPECT_EQ(Text(25, 78, 78), "%");
  EXPECT_EQ(Text(3, 50, 54), " 70.0");  // the statistics of g16 stay
  EXPECT_EQ(Attr(5, 40), 0x70);
}

TEST_F(MainLoopTest, HomeAndEndKeepTheColumnAndPage) {
  UseColor();
  for (int i = 0; i < 3; ++i) Press(key::kRight);
  for (int i = 0; i < 8; ++i) Press(key::kRight);  // page 2, grade column 2
  Press(key::kEnd);
  RunMainLoop();
  EXPECT_EQ(program.view.grid.page, 2);
  EXPECT_EQ(program.view.grid.gradeColumn, 2);
  EXPECT_EQ(program.view.grid.StudentRow(), 40);
  // Screen row 5 shows student topRow + 1, so 21 here means topRow 20, and student 40 is on row
  // 24.
  EXPECT_EQ(Text(5, 1, 3), "21 ");
  EXPECT_EQ(Attr(24, 45), 0x70);
  // Counted from the last name with page 2 still up: two Rights reach g9 and ten more reach g19,
  // which is page 3, column 3.
  for (int i = 0; i < 12; ++i) Press(key::kRight);
  Press(key::kEnd);
  Press(key::kHome);
  RunMainLoop();
  EXPECT_EQ(program.view.grid.StudentRow(), 1);
  EXPECT_EQ(program.view.grid.gradeColumn, 3);
  EXPECT_EQ(program.view.grid.page, 3);
  EXPECT_EQ(Text(5, 1, 3), " 1 ");
  EXPECT_EQ(Attr(5, 50), 0x70);
}

TEST_F(MainLoopTest, GradeDisplayFromOptionsMenu) {
  UseColor();
  program.openClass.book.SetGrade(1, 1, 1, "95");
  program.openClass.book.studentAverage[1] = 95;
  Press(key::kF3);
  Press(key::kDown);
  Type("\r2\r");
  RunMainLoop();
  EXPECT_EQ(program.openClass.book.GradeDisplay(), kDisplayLetter);
  EXPECT_EQ(Text(5, 35, 40), " A   A");
  // The second visit leaves with Esc where the first one typed a choice, so the letter display
  // must survive.
  Press(key::kF3);
  Press(key::kDown);
  Type("\r\x1b");
  RunMainLoop();
  EXPECT_EQ(program.openClass.book.GradeDisplay(), kDisplayLetter);
}

TEST_F(MainLoopTest, MenusOpenAndCloseLeavingTheScreen) {
  UseColor();
  // A run without keys draws the main screen, which gives the snapshot something to compare with.
  RunMainLoop();
  ScreenSave before;
  SaveScreen(console, before);
  for (Key f : {key::kF1, key::kF2, key::kF3}) {
    Press(f);
    Type("\x1b");
  }
  RunMainLoop();
  ScreenSave after;
  SaveScreen(console, after);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(console.Beeps().empty());
}

}  // namespace
}  // namespace mkt
