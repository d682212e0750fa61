/*
 * Drives the grade options editor with queued keys and checks the screen, the stored column
 * settings and the notSaved flag. The fixture offers two ways to run it: RunOpen stops when the
 * keys are used up and leaves the window to be inspected, while RunClosed adds Esc so that the
 * work done on closing is covered too. Keys must be queued before either call. One test calls
 * MoveOptionsField directly, and the last goes through the main loop to see student averages and
 * the deviation follow the edited settings.
 */
#include "grading/grade_options_editor.h"

#include <vector>

#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"

namespace mkt {
namespace {

constexpr char kEsc[] = "\x1b";

// Counts bytes, so it suits plain ASCII text only. The text must not be longer than the width, or
// the unsigned subtraction wraps and the string constructor throws.
std::string Pad(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

class GradeOptionsEditorTest : public testing::ProgramTest {
 protected:
  void SetUp() override { UseColor(); }

  // Runs the editor on the queued keys and leaves it open when they run out,
  // so the screen shows the window as the teacher sees it.
  void RunOpen() {
    // No Esc is queued for this run, so what a test then finds in the book was recorded at the
    // keystroke and not by closing.
    EXPECT_THROW(GradeOptionsEditor(program.openClass, program.view, program.screen),
                 ScriptExhausted);
  }
  // Runs the editor on the queued keys, which end with Esc.
  void RunClosed() {
    Type(kEsc);
    GradeOptionsEditor(program.openClass, program.view, program.screen);
    // Leftover keys would mean that an earlier key had closed the window.
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
  void Keys(const std::vector<Key>& keys) {
    for (Key key : keys) Press(key);
  }
  const GradeColumn& Column(int n) const { return program.openClass.book.Column(n); }
};

// The fields sit at 25/6, 49/6, 25/8, 34/10, 24/12 and 38/14 as column/row. Only row 6 has two, so
// Left and Right act only there, and Up from row 8 returns to the left one. At the ends the
// position stays as it is.
TEST(MoveOptionsFieldTest, ArrowsStepBetweenFields) {
  struct Case {
    Key key;
    int column, row, toColumn, toRow;
  } cases[] = {
      {key::kDown, 25, 6, 25, 8},   {key::kDown, 49, 6, 25, 8},   {key::kDown, 25, 8, 34, 10},
      {key::kDown, 34, 10, 24, 12}, {key::kDown, 24, 12, 38, 14}, {key::kDown, 38, 14, 38, 14},
      {key::kUp, 25, 6, 25, 6},     {key::kUp, 49, 6, 49, 6},     {key::kUp, 25, 8, 25, 6},
      {key::kUp, 34, 10, 25, 8},    {key::kUp, 24, 12, 34, 10},   {key::kUp, 38, 14, 24, 12},
      {key::kLeft, 49, 6, 25, 6},   {key::kLeft, 25, 6, 25, 6},   {key::kLeft, 34, 10, 34, 10},
      {key::kRight, 25, 6, 49, 6},  {key::kRight, 49, 6, 49, 6},  {key::kRight, 25, 8, 25, 8},
  };
  for (const Case& c : cases) {
    int column = c.column, row = c.row;
    // An arrow that has nowhere to go still counts as handled and returns true; false is for other
    // keys such as Home.
    EXPECT_TRUE(MoveOptionsField(c.key, column, row));
    EXPECT_EQ(column, c.toColumn);
    EXPECT_EQ(row, c.toRow);
  }
  int column = 25, row = 6;
  EXPECT_FALSE(MoveOptionsField(key::kHome, column, row));
}

TEST_F(GradeOptionsEditorTest, OpensOnTheGradeNumberUnderTheCursor) {
  struct Case {
    // Eight numbers to a page: page 3, column 5 is 2 * 8 + 5 = 21. Column 0 on page 1 opens on
    // number 1.
    int page, gradeColumn;
    const char* shown;
  } cases[] = {{1, 0, "Grade Number g1 "}, {3, 5, "Grade Number g21"}, {6, 8, "Grade Number g48"}};
  for (const Case& c : cases) {
    program.view.grid.page = c.page;
    program.view.grid.gradeColumn = c.gradeColumn;
    RunOpen();
    EXPECT_EQ(Text(6, 12, 27), c.shown) << c.page << "/" << c.gradeColumn;
  }
}

TEST_F(GradeOptionsEditorTest, WindowLabelsValuesAndHelpLine) {
  program.view.grid.gradeColumn = 2;
  program.openClass.book.SetColumn(2, {0.5, "Quiz 3", kPointsCorrect, 1, "50"});
  RunOpen();
  EXPECT_EQ(Text(3, 5, 5), "╓");
  EXPECT_EQ(Text(3, 31, 49), " Marktally Options ");
  EXPECT_EQ(Text(3, 74, 74), "╖");
  EXPECT_EQ(Text(23, 5, 5), "╙");
  EXPECT_EQ(Attr(10, 75), 0x07);  // the see-through shadow on the right
  std::string line;
  for (int i = 0; i < 68; ++i) line += "─";
  EXPECT_EQ(Text(5, 6, 73), line);
  // The widths add up to 45, the columns 12 to 56, which puts the weight label at column 40. The
  // weight is shown without its leading zero.
  EXPECT_EQ(Text(6, 12, 56), Pad("Grade Number g2", 28) + Pad("Weight:  .5", 17));
  EXPECT_EQ(Text(8, 12, 54), Pad("Description: Quiz 3", 43));
  EXPECT_EQ(Text(10, 12, 37), Pad("Statistical Analysis: On", 26));
  EXPECT_EQ(Text(12, 12, 43), Pad("Score Type: Points Correct", 32));
  EXPECT_EQ(Text(14, 12, 56), Pad("Points Possible (1-999) : 50", 45));
  EXPECT_EQ(
      Text(21, 6, 73),
      Pad(std::string(6, ' ') + " Selects a grade number - Use the space bar to change ", 68));
  EXPECT_EQ(Text(22, 6, 73),
            "      Press Esc when done - Changes are recorded automatically      ");
  EXPECT_EQ(Attr(6, 12), 0x30);  // the editor pair
  EXPECT_EQ(Attr(6, 26), 0x30);
  EXPECT_EQ(Attr(21, 6), 0x17);  // the help line is in the normal pair
  EXPECT_EQ(Attr(22, 6), 0x30);
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(console.CursorColumn(), 25);
  EXPECT_TRUE(console.CursorVisible());
}

TEST_F(GradeOptionsEditorTest, ArrowsMoveBetweenFieldsWithTheirHelp) {
  struct Case {
    std::vector<Key> keys;
    int row, column;
    const char* help;
  } cases[] = {
      {{}, 6, 25, " Selects a grade number - Use the space bar to change "},
      {{key::kUp}, 6, 25, " Selects a grade number - Use the space bar to change "},
      {{key::kRight}, 6, 49, " Selects a class grade weighting - Use space bar to change "},
      {{key::kRight, key::kLeft}, 6, 25, " Selects a grade number - Use the space bar to change "},
      {{key::kRight, key::kDown}, 8, 25, " Description of grade entry - Type in using keyboard "},
      {{key::kDown, key::kDown}, 10, 34, " Turn Std. deviation ON or OFF - Use the space bar "},
      {{key::kDown, key::kDown, key::kDown},
       12,
       24,
       " Change input score type - Use space bar to change "},
      {{key::kDown, key::kDown, key::kDown, key::kDown},
       14,
       38,
       " Enter total number of problems - Use the number keys "},
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown},
       14,
       38,
       " Enter total number of problems - Use the number keys "},
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kUp},
       12,
       24,
       " Change input score type - Use space bar to change "},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    RunOpen();
    EXPECT_EQ(console.CursorRow(), c.row) << c.help;
    EXPECT_EQ(console.CursorColumn(), c.column) << c.help;
    const std::string help = c.help;
    EXPECT_EQ(Text(21, 12, 11 + static_cast<int>(help.size())), help);
    // The rest of the field up to column 73 must be blank, which shows that a shorter help text
    // leaves nothing of a longer one behind.
    EXPECT_EQ(Text(21, 12 + static_cast<int>(help.size()), 73), std::string(62 - help.size(), ' '));
  }
}

TEST_F(GradeOptionsEditorTest, SpaceBarOnGradeNumberCyclesThroughAll48) {
  // Page 6, column 7 is grade number 47: one press gives 48, the next wraps to 1, and 48 presses
  // come back to 47. The blanks in the expected texts check that shorter values wipe longer ones.
  program.view.grid.page = 6;
  program.view.grid.gradeColumn = 7;
  EditColumn(program.openClass.book, 47,
             [&](GradeColumn& column) { column.description = "Final"; });
  EditColumn(program.openClass.book, 48,
             [&](GradeColumn& column) { column.description = "Project"; });
  EditColumn(program.openClass.book, 1, [&](GradeColumn& column) { column.description = "Quiz"; });
  struct Case {
    int presses;
    const char* number;
    const char* description;
  } cases[] = {{1, "48", "Project"}, {2, "1 ", "Quiz   "}, {48, "47", "Final  "}};
  for (const Case& c : cases) {
    Type(std::string(c.presses, ' '));
    RunOpen();
    EXPECT_EQ(Text(6, 26, 27), c.number) << c.presses;
    EXPECT_EQ(Text(8, 25, 31), c.description) << c.presses;
  }
}

// Starting at 1 the weight goes .5, .25, then 8 instead of .125, and 4, 2, 1. From 3 it reaches
// .375 and then also jumps to 8.
TEST_F(GradeOptionsEditorTest, SpaceBarHalvesTheWeightDownTo8) {
  struct Case {
    double start;
    int presses;
    double weight;
    const char* shown;
  } cases[] = {
      {1, 1, 0.5, " .5   "}, {1, 2, 0.25, " .25  "},  {1, 3, 8, " 8    "},
      {1, 4, 4, " 4    "},   {1, 5, 2, " 2    "},     {1, 6, 1, " 1    "},
      {3, 1, 1.5, " 1.5  "}, {3, 3, 0.375, " .375 "}, {3, 4, 8, " 8    "},
  };
  for (const Case& c : cases) {
    EditColumn(program.openClass.book, 1, [&](GradeColumn& column) { column.weight = c.start; });
    Press(key::kRight);
    Type(std::string(c.presses, ' '));
    RunOpen();
    EXPECT_EQ(Column(1).weight, c.weight) << c.start << " x" << c.presses;
    EXPECT_EQ(Text(6, 48, 53), c.shown) << c.start << " x" << c.presses;
  }
}

// A stored value outside the known ones falls into the cycle: statistics 5 goes to 1 and score
// type 99 to Percentage Correct.
TEST_F(GradeOptionsEditorTest, SpaceBarCyclesStatisticsAndScoreType) {
  struct Case {
    int row;  // 10 statistics, 12 score type
    std::int16_t start;
    std::int16_t after;
    const char* shown;
  } cases[] = {
      {10, 0, 1, "On "},
      {10, 1, 0, "Off"},
      {10, 5, 1, "On "},
      {12, kPercentageCorrect, kPointsCorrect, "Points Correct    "},
      {12, kPointsCorrect, kLetterGrade, "Letter Grade      "},
      {12, kLetterGrade, kPercentageCorrect, "Percentage Correct"},
      {12, 99, kPercentageCorrect, "Percentage Correct"},
  };
  for (const Case& c : cases) {
    program.openClass.book.SetColumn(1, {1, "", kPercentageCorrect, 0, "40"});
    if (c.row == 10) {
      EditColumn(program.openClass.book, 1,
                 [&](GradeColumn& column) { column.statisticsOn = c.start; });
      Keys({key::kDown, key::kDown});
    } else {
      EditColumn(program.openClass.book, 1,
                 [&](GradeColumn& column) { column.scoreType = c.start; });
      Keys({key::kDown, key::kDown, key::kDown});
    }
    Type(" ");
    RunOpen();
    const std::int16_t now = c.row == 10 ? Column(1).statisticsOn : Column(1).scoreType;
    EXPECT_EQ(now, c.after) << c.row << "/" << c.start;
    const int column = c.row == 10 ? 34 : 24;
    // The end column follows from the length of the expected text, including blanks that cover the
    // value shown before.
    EXPECT_EQ(Text(c.row, column, column + static_cast<int>(std::string(c.shown).size()) - 1),
              c.shown);
    // The points possible are kept, and shown only for Points Correct.
    EXPECT_EQ(Column(1).pointsPossible, "40");
    EXPECT_EQ(Text(14, 38, 51),
              Column(1).scoreType == kPointsCorrect ? "40            " : "Not Applicable");
  }
  EditColumn(program.openClass.book, 1, [&](GradeColumn& column) { column.scoreType = 99; });
  RunOpen();
  EXPECT_EQ(Text(12, 12, 43), "Score Type:                     ");
}

// Zero in any length counts as no entry, and closing then turns Points Correct back to Percentage
// Correct. Other digits are kept as text, so 05 stays 05.
TEST_F(GradeOptionsEditorTest, PointsPossibleKeepOnly1To999) {
  struct Case {
    const char* before;
    const char* keys;
    const char* after;
    std::int16_t scoreTypeAfterClosing;
  } cases[] = {
      {"", "0\r", "", kPercentageCorrect},
      {"", "00\r", "", kPercentageCorrect},
      {"", "000\r", "", kPercentageCorrect},
      {"", "05\r", "05", kPointsCorrect},
      {"", "5\r", "5", kPointsCorrect},
      {"", "999\r", "999", kPointsCorrect},
      {"", "I\r", "", kPercentageCorrect},
      {"", "\r\r", "", kPercentageCorrect},
      {"50", "4y\r5\r", "45", kPointsCorrect},  // a filled field asks first
      {"50", "4n\r", "50", kPointsCorrect},
      // A point is refused aloud and its fraction with it: never 125.
      {"", "12.5\r", "12", kPointsCorrect},
      {"", "12.5\b3\r", "13", kPointsCorrect},
      {"", "2.\r", "2", kPointsCorrect},
  };
  for (const Case& c : cases) {
    program.openClass.book.SetColumn(1, {1, "", kPointsCorrect, 0, c.before});
    Keys({key::kDown, key::kDown, key::kDown, key::kDown});
    // Backspace after a refused point removes the last digit kept: 12.5 leaves 12, Backspace makes
    // it 1, and 3 gives 13.
    Type(c.keys);
    RunClosed();
    EXPECT_EQ(Column(1).pointsPossible, c.after) << c.keys;
    EXPECT_EQ(Column(1).scoreType, c.scoreTypeAfterClosing) << c.keys;
    // The refused point sounds one beep at 800 Hz; the digit dropped after it sounds none at that
    // pitch.
    int unused = 0;
    for (const BeepRecord& beep : console.Beeps()) unused += beep.hertz == 800;
    EXPECT_EQ(unused, std::string(c.keys).find('.') != std::string::npos ? 1 : 0) << c.keys;
    console.ClearBeeps();
  }
}

TEST_F(GradeOptionsEditorTest, PointsPossibleIgnoreTypingUnlessPointsCorrect) {
  for (std::int16_t type : {kPercentageCorrect, kLetterGrade}) {
    program.openClass.book.SetColumn(1, {1, "", type, 0, "20"});
    Keys({key::kDown, key::kDown, key::kDown, key::kDown});
    Type("7\r");
    RunOpen();
    EXPECT_EQ(Column(1).pointsPossible, "20");
    EXPECT_EQ(Text(14, 38, 51), "Not Applicable");
    EXPECT_TRUE(console.Beeps().empty());  // no question was asked
  }
}

// Quotes are dropped and do not use up room, and the text ends at 20 characters, here with a
// blank. The second and third entries meet a filled field, which asks first.
TEST_F(GradeOptionsEditorTest, DescriptionIsTypedWithoutDoubleQuotes) {
  Press(key::kDown);
  Type("Quiz \"1\" on fractions and more\r");
  RunClosed();
  EXPECT_EQ(Column(1).description, "Quiz 1 on fractions ");
  Press(key::kDown);
  // P raises the question and is kept as the first character once y and Enter agree. The literal
  // is split because a hex escape would also swallow the f that follows it.
  Type(
      "Py\rr\x81"
      "fung\r");  // accented letters are taken, as in names
  RunClosed();
  EXPECT_EQ(Column(1).description,
            "Pr\x81"
            "fung");
  Press(key::kDown);
  Type("\ry\r\r");  // Enter on a filled description asks, then starts it empty
  RunClosed();
  EXPECT_EQ(Column(1).description, "");
}

TEST_F(GradeOptionsEditorTest, ClosingTurnsPointsCorrectWithoutPointsBackToPercentage) {
  // All 48 numbers are prepared although the window shows just one: closing has to go through the
  // whole book. Odd ones have no points and lose their type, even ones keep it.
  for (int n = 1; n <= kGradeNumbers; ++n) {
    EditColumn(program.openClass.book, n,
               [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
    EditColumn(program.openClass.book, n,
               [&](GradeColumn& column) { column.pointsPossible = n % 2 == 1 ? "" : "10"; });
  }
  RunClosed();
  for (int n = 1; n <= kGradeNumbers; ++n) {
    EXPECT_EQ(Column(n).scoreType, n % 2 == 1 ? kPercentageCorrect : kPointsCorrect) << n;
  }
}

// The flag follows edits, not a comparison of values: six presses bring the weight back to 1 and
// still set it, while moves, a declined question or an empty field left empty do not.
TEST_F(GradeOptionsEditorTest, ChangesSetTheNotSavedFlag) {
  struct Case {
    const char* name;
    std::vector<Key> scanCodes;
    std::string keys;
    bool notSavedAfter;
  } cases[] = {
      {"open and close", {}, "", false},
      {"moves only", {key::kRight, key::kDown, key::kDown, key::kDown, key::kDown}, "", false},
      {"grade number cycle", {}, std::string(48, ' '), false},
      {"other keys", {key::kRight}, "x\r", false},
      {"weight", {key::kRight}, " ", true},
      {"weight round trip", {key::kRight}, "      ", true},
      {"description", {key::kDown}, "Quiz\r", true},
      {"description declined", {key::kDown}, "Xn\r", false},
      {"description left empty", {key::kDown}, "\r\r", false},
      {"statistics", {key::kDown, key::kDown}, " ", true},
      {"score type", {key::kDown, key::kDown, key::kDown}, "  ", true},
  };
  for (const Case& c : cases) {
    // Run with both starting values, because the editor may set the flag but must not clear one
    // already set.
    for (bool flag : {false, true}) {
      program.openClass.book = Gradebook{};
      EditColumn(program.openClass.book, 1, [&](GradeColumn& column) {
        // Only a filled description asks before it is replaced, so this case needs an old one to
        // decline.
        column.description = c.name == std::string("description declined") ? "Old" : "";
      });
      program.openClass.notSaved = flag;
      Keys(c.scanCodes);
      Type(c.keys);
      RunClosed();
      EXPECT_EQ(program.openClass.notSaved, c.notSavedAfter || flag) << c.name;
    }
  }
  // The closing pass is a change too; points possible typed in are another.
  program.openClass.book = Gradebook{};
  program.openClass.notSaved = false;
  // Number 30 is not the one on show, so only the closing pass can touch it.
  EditColumn(program.openClass.book, 30,
             [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  RunClosed();
  EXPECT_TRUE(program.openClass.notSaved);
  program.openClass.book = Gradebook{};
  program.openClass.notSaved = false;
  EditColumn(program.openClass.book, 1,
             [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  Keys({key::kDown, key::kDown, key::kDown, key::kDown});
  Type("25\r");
  RunClosed();
  EXPECT_TRUE(program.openClass.notSaved);
}

using GradeOptionsMenuTest = testing::ProgramTest;

// Through the Options menu: the student averages follow the new weight at
// once, the class average stays, and the deviation of a column whose
// statistics were switched on in the editor is on the statistics line.
TEST_F(GradeOptionsMenuTest, AveragesFollowNewWeightsDeviationFollowsTheSwitch) {
  UseColor();
  Gradebook& book = program.openClass.book;
  book.SetLastName(1, "Smith");
  book.SetGrade(1, 1, 1, "40");
  book.SetGrade(1, 1, 2, "100");
  book.SetLastName(2, "Jones");
  book.SetGrade(1, 2, 1, "80");
  // The grades are set directly, so the figures are brought up to date here before the menu is
  // used.
  for (int c = 1; c <= 2; ++c) UpdateClassAverage(book, 1, c);
  for (int r = 1; r <= 2; ++r) UpdateStudentAverage(book, r);
  ASSERT_EQ(book.studentAverage[1], 70.0f);
  ASSERT_EQ(book.Column(1).statisticsOn, 0);
  Press(key::kRight);
  Press(key::kRight);  // grade column 1: its statistics are on show
  Press(key::kF3);
  Type("\r");  // Grade Options
  Press(key::kRight);
  Type("  ");  // weight .25 for grade number 1
  Press(key::kDown);
  Press(key::kDown);
  Type(" ");  // Statistical Analysis on
  Type(kEsc);
  RunMainLoop();
  EXPECT_EQ(book.Column(1).weight, 0.25);
  EXPECT_EQ(book.Column(1).statisticsOn, 1);
  // 40 * .25 + 100 * 1 = 110 over a weight sum of 1.25 gives 88. Jones has a single grade, so no
  // weight changes the 80.
  EXPECT_FLOAT_EQ(book.studentAverage[1], 110.0f / 1.25f);
  EXPECT_EQ(Text(5, 35, 37), " 88");
  EXPECT_EQ(Text(6, 35, 37), " 80");
  // Weights apply within a student's grades only; the class average is still (40 + 80) / 2.
  EXPECT_EQ(book.classAverage[1], 60.0f);
  EXPECT_EQ(Text(3, 50, 54), " 60.0");
  EXPECT_EQ(Text(3, 73, 77), " 28.3");  // 40 and 80 around 60
  EXPECT_EQ(Text(5, 5, 9), "Smith");    // the main screen is back
  EXPECT_EQ(Text(5, 40, 41), "40");
  EXPECT_EQ(Attr(5, 40), 0x70);  // with the cursor cell highlighted
  EXPECT_TRUE(program.openClass.notSaved);

  // Switched off again, no deviation of the column stays.
  Press(key::kF3);
  Type("\r");
  Press(key::kDown);
  Press(key::kDown);
  Type(" ");
  Type(kEsc);
  RunMainLoop();
  EXPECT_EQ(book.stdDeviation[1], 0.0);
  EXPECT_EQ(Text(3, 73, 77), "  0.0");
}

}  // namespace
}  // namespace mkt
