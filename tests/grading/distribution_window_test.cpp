#include "grading/distribution_window.h"

#include <string>
#include <vector>

#include "app/main_screen.h"
#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"

namespace mkt {
namespace {

const std::string kF6 = ExtendedKey(scan::kF6);
const std::string kLeft = ExtendedKey(scan::kLeft);
const std::string kRight = ExtendedKey(scan::kRight);
const std::string kHome = ExtendedKey(scan::kHome);
const std::string kF1 = ExtendedKey(scan::kF1);

// What the screen showed at each pause of the key script.
struct Shown {
  ScreenSave cells;
  std::string rows;  // all 25 rows as text
};

class DistributionWindowTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    SetGradeColumnDefaults(program.book);
    for (int row = 1; row <= 12; ++row) {
      program.book.SetLastName(row, "Last" + std::to_string(row));
      program.book.SetFirstName(row, "First" + std::to_string(row));
      program.book.SetGrade(1, row, 8, std::to_string(60 + 3 * row));  // g8
      program.book.SetGrade(2, row, 1, std::to_string(50 + 4 * row));  // g9
      UpdateStudentAverage(program.book, row);
    }
    EditColumn(program.book, 8, [&](GradeColumn& edited) { edited.description = "Quiz 8"; });
    EditColumn(program.book, 9, [&](GradeColumn& edited) { edited.description = "Test 9"; });
    EditColumn(program.book, 9, [&](GradeColumn& edited) { edited.scoreType = kPointsCorrect; });
    EditColumn(program.book, 9, [&](GradeColumn& edited) { edited.pointsPossible = "80"; });
    program.book.SetGrade(1, 3, 8, "I");
    for (int page = 1; page <= 2; ++page)
      UpdateClassAverage(program.book, page, 8 - 7 * (page - 1));
    console.OnWait([this](const HeadlessConsole& screen) {
      std::string rows;
      for (int row = 1; row <= kScreenRows; ++row) rows += screen.Row(row) + "\n";
      shown.push_back({screen.Screen().Bytes(), rows});
    });
  }

  // Moves the main cursor to g8 of page 1 and waits there.
  void ToG8() {
    PressAll({kRight, kRight});  // to the first name, then g1
    for (int i = 1; i < 8; ++i) Key(scan::kRight);
    console.Pause();
  }

  std::vector<Shown> shown;
};

TEST_F(DistributionWindowTest, KeysMoveBetweenColumnsAndEscGivesTheScreenBack) {
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "monochrome");
    shown.clear();
    console.ClearBeeps();
    program.grid = {};
    if (color) {
      UseColor();
    } else {
      UseMonochrome();
    }
    const Gradebook before = program.book;
    ToG8();
    struct Step {
      std::vector<std::string> keys;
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
    EXPECT_EQ(program.grid.page, 1);
    EXPECT_EQ(program.grid.gradeColumn, 8);
    EXPECT_FALSE(program.notSaved);
    EXPECT_EQ(GradeCells(program.book), GradeCells(before));
    EXPECT_EQ(program.book.classAverage, before.classAverage);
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
  ShowGradeDistribution(console, program.settings.colors, program.book, kGradeNumbers);
  EXPECT_EQ(console.Beeps().size(), 2u);
  EXPECT_EQ(console.Screen().Bytes(), before);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

}  // namespace
}  // namespace mkt
