#include "grading/distribution_window.h"

#include <string>
#include <vector>

#include "app/main_screen.h"
#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"

namespace mkt {
namespace {

using key::kF1;
using key::kF6;
using key::kHome;
using key::kLeft;
using key::kRight;

// What the screen showed at each pause of the key script.
struct Shown {
  ScreenSave cells;
  std::string rows;  // all 25 rows as text
};

class DistributionWindowTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    SetGradeColumnDefaults(program.openClass.book);
    for (int row = 1; row <= 12; ++row) {
      program.openClass.book.SetLastName(row, "Last" + std::to_string(row));
      program.openClass.book.SetFirstName(row, "First" + std::to_string(row));
      program.openClass.book.SetGrade(1, row, 8, std::to_string(60 + 3 * row));  // g8
      program.openClass.book.SetGrade(2, row, 1, std::to_string(50 + 4 * row));  // g9
      UpdateStudentAverage(program.openClass.book, row);
    }
    EditColumn(program.openClass.book, 8,
               [&](GradeColumn& edited) { edited.description = "Quiz 8"; });
    EditColumn(program.openClass.book, 9,
               [&](GradeColumn& edited) { edited.description = "Test 9"; });
    EditColumn(program.openClass.book, 9,
               [&](GradeColumn& edited) { edited.scoreType = kPointsCorrect; });
    EditColumn(program.openClass.book, 9,
               [&](GradeColumn& edited) { edited.pointsPossible = "80"; });
    program.openClass.book.SetGrade(1, 3, 8, "I");
    for (int page = 1; page <= 2; ++page)
      UpdateClassAverage(program.openClass.book, page, 8 - 7 * (page - 1));
    console.OnWait([this](const HeadlessConsole& screen) {
      std::string rows;
      for (int row = 1; row <= kScreenRows; ++row) rows += screen.Row(row) + "\n";
      shown.push_back({screen.Screen().Bytes(), rows});
    });
  }

  // Moves the main cursor to g8 of page 1 and waits there.
  void ToG8() {
    PressAll({kRight, kRight});  // to the first name, then g1
    for (int i = 1; i < 8; ++i) Press(key::kRight);
    console.Pause();
  }

  std::vector<Shown> shown;
};

TEST_F(DistributionWindowTest, KeysMoveBetweenColumnsAndEscGivesTheScreenBack) {
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "monochrome");
    shown.clear();
    console.ClearBeeps();
    program.view.grid = {};
    if (color) {
      UseColor();
    } else {
      UseMonochrome();
    }
    const Gradebook before = program.openClass.book;
    ToG8();
    struct Step {
      std::vector<Keystrokes> keys;
      const char* title;  // empty: the main screen as it was at g8
      int beeps;
    } steps[] = {
        {{kF6}, "g8: Quiz 8 (Percentage Correct)", 0},
        {{kRight}, "g9: Test 9 (Points Correct)", 0},  // across the page
        {{kLeft}, "g8: Quiz 8 (Percentage Correct)", 0},
        {{kHome}, "Student averages", 0},
        {{kLeft}, "Student averages", 1},  // nothing lies left of the averages
        {{kRight}, "g1 (Percentage Correct)", 0},
        {{"x", kF1, "\r"}, "g1 (Percentage Correct)", 3},
        {{"\x1b"}, "", 0},
        {{kF6}, "g8: Quiz 8 (Percentage Correct)", 0},
        {{kF6}, "", 0},  // F6 closes it too
    };
    for (const Step& step : steps) {
      PressAll(step.keys);
      console.Pause();
    }
    RunMainLoop();
    // The main screen, then one look after each step (the last pause is the
    // wait in which the script runs out).
    ASSERT_EQ(shown.size(), std::size(steps) + 1);
    const Shown& main = shown[0];
    int beeps = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      const Shown& now = shown[i + 1];
      SCOPED_TRACE(i);
      if (*steps[i].title == '\0') {
        // Every cell and attribute as it was.
        EXPECT_EQ(now.cells, main.cells);
      } else {
        EXPECT_NE(now.rows.find(std::string(" ") + steps[i].title + " "), std::string::npos)
            << now.rows;
        // The bar, the statistics line of g8 and the status bar stay in view.
        EXPECT_EQ(std::vector<std::uint8_t>(now.cells.begin(), now.cells.begin() + 4 * 160),
                  std::vector<std::uint8_t>(main.cells.begin(), main.cells.begin() + 4 * 160));
        EXPECT_EQ(std::vector<std::uint8_t>(now.cells.end() - 160, now.cells.end()),
                  std::vector<std::uint8_t>(main.cells.end() - 160, main.cells.end()));
      }
      beeps += steps[i].beeps;
    }
    EXPECT_EQ(static_cast<int>(console.Beeps().size()), beeps);
    // The window in the scheme's editor colours: black on cyan, or on grey.
    const int editor = color ? 0x30 : 0x70;
    for (int cell : {ScreenBuffer::Index(kDistributionTop, kDistributionLeft),
                     ScreenBuffer::Index(10, 10), ScreenBuffer::Index(10, 50)}) {
      EXPECT_EQ(shown[1].cells[cell * 2 + 1], editor) << cell;
    }
    EXPECT_EQ(program.view.grid.page, 1);
    EXPECT_EQ(program.view.grid.gradeColumn, 8);
    EXPECT_FALSE(program.openClass.notSaved);
    EXPECT_EQ(GradeCells(program.openClass.book), GradeCells(before));
    EXPECT_EQ(program.openClass.book.classAverage, before.classAverage);
  }
}

// Excused cells are counted on a line of their own, in the window's colours;
// the figures below the counts stay where a column without them has them.
TEST_F(DistributionWindowTest, ExcusedCellsAreCountedOnALineOfTheirOwn) {
  const Gradebook plainBook = program.openClass.book;
  Gradebook excused = plainBook;
  for (int row = 1; row <= 2; ++row) excused.SetExcused(1, row, 8, true);
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "monochrome");
    color ? UseColor() : UseMonochrome();
    HeadlessConsole plain;
    DrawGradeDistribution(plain, program.screen.colors, plainBook, 8);
    DrawGradeDistribution(console, program.screen.colors, excused, 8);
    auto figure = [](const HeadlessConsole& window, int row) { return window.Text(row, 38, 56); };
    // g8 holds 63 to 96 in rows 1 to 12, row 3 an I: 11 grades, then 9.
    EXPECT_EQ(figure(plain, 13), std::string(19, ' '));
    EXPECT_EQ(figure(plain, 14), "Grades           11");
    EXPECT_EQ(figure(plain, 15), "Marked I          1");
    EXPECT_EQ(figure(console, 13), "Grades            9");
    EXPECT_EQ(figure(console, 14), "Marked I          1");
    EXPECT_EQ(figure(console, 15), "Excused           2");
    EXPECT_EQ(figure(console, 19), "Lowest           72");
    for (int row = 16; row <= 22; ++row) {
      EXPECT_EQ(console.Text(row, 38, 51), plain.Text(row, 38, 51)) << row;
    }
    EXPECT_EQ(Attr(15, 38), color ? 0x30 : 0x70);
  }
}

TEST_F(DistributionWindowTest, OnANameItShowsTheAveragesAndRightGoesToG1) {
  UseColor();
  PressAll({kF6});
  console.Pause();
  PressAll({kRight});
  console.Pause();
  PressAll({"\x1b"});
  RunMainLoop();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].rows.find(" Student averages "), std::string::npos) << shown[0].rows;
  EXPECT_NE(shown[1].rows.find(" g1 (Percentage Correct) "), std::string::npos) << shown[1].rows;
}

TEST_F(DistributionWindowTest, RightStopsAtTheLastGradeNumber) {
  UseColor();
  const ScreenSave before = console.Screen().Bytes();
  PressAll({kRight, kLeft, kRight, kRight, "\x1b"});
  ShowGradeDistribution(console, program.screen.colors, program.openClass.book, kGradeNumbers);
  EXPECT_EQ(console.Beeps().size(), 2u);
  EXPECT_EQ(console.Screen().Bytes(), before);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

}  // namespace
}  // namespace mkt
