#include "app/cell_entry.h"

#include <utility>
#include <vector>

#include "app/main_screen.h"
#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

class CellEntryTest : public testing::ProgramTest {
 protected:
  void SetUp() override { UseColor(); }
  // Puts the cursor on grade column c of page p, screen row r (topRow 0).
  void At(int p, int c, int r = 5) { program.view.grid = {p, 0, r, GradeScreenColumn(c), c}; }
  Gradebook& book = program.openClass.book;
};

TEST_F(CellEntryTest, PercentageEntryOpensWithTheTypedDigit) {
  At(2, 3);
  Type("\r");
  EnterCell(program, Key::Character('8'));
  EXPECT_EQ(book.Grade(2, 1, 3), "8");
  EXPECT_EQ(book.PageFlag(2), 1);
  EXPECT_FLOAT_EQ(book.classAverage[11], 8);
  EXPECT_FLOAT_EQ(book.studentAverage[1], 8);
  EXPECT_EQ(Text(3, 50, 54), "  8.0");
  EXPECT_EQ(program.view.grid.cursorRow, 6);
  EXPECT_EQ(program.view.grid.gradeColumn, 3);
  EXPECT_EQ(Attr(6, 50), 0x70);
  EXPECT_EQ(Attr(5, 50), 0x17);
}

TEST_F(CellEntryTest, LetterColumn) {
  EditColumn(book, 1, [&](GradeColumn& column) { column.scoreType = kLetterGrade; });
  struct Case {
    std::string old, key, keys, stored;
    bool problem;
  } cases[] = {
      {"", "b", "\r", "85", false},
      {"", "i", "\r", "I", false},
      {"", "e", "\r", "", true},
      {"", "E", "\r", "", true},
      {"95", "\r", "n\r", "95", false},  // declined: kept, no message
      {"95", "c", "y\r\r", "75", false},
      {"95", "\r", "y\r\x1b", "", false},  // Esc after a confirmed change empties it
      {"75", "z", "y\r\r", "75", true},
  };
  for (const Case& c : cases) {
    At(1, 1);
    book.SetGrade(1, 1, 1, c.old);
    console.ClearBeeps();
    Type(c.keys);
    if (c.problem) Type(" ");  // closes the problem box
    EnterCell(program, Key::Character(c.key[0]));
    EXPECT_EQ(book.Grade(1, 1, 1), c.stored) << c.old << "/" << c.key;
    bool boxShown = false;
    for (const BeepRecord& beep : console.Beeps()) boxShown |= beep.hertz == 1800;
    EXPECT_EQ(boxShown, c.problem) << c.old << "/" << c.key;
    EXPECT_EQ(program.view.grid.cursorRow, 6);
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
}

TEST_F(CellEntryTest, PointsColumn) {
  EditColumn(book, 4, [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  EditColumn(book, 4, [&](GradeColumn& column) { column.pointsPossible = "50"; });
  At(1, 4);
  Type("5\r");
  EnterCell(program, Key::Character('4'));
  EXPECT_EQ(book.Points(1, 1, 4), "45");
  EXPECT_EQ(book.Grade(1, 1, 4), "90");
  At(1, 4, 6);
  Type("\r");
  EnterCell(program, Key::Character('I'));
  EXPECT_EQ(book.Points(1, 2, 4), "I");
  EXPECT_EQ(book.Grade(1, 2, 4), "0");
  EXPECT_FLOAT_EQ(book.classAverage[4], 45);
}

TEST_F(CellEntryTest, StatisticsFollowTheSwitch) {
  EditColumn(book, 1, [&](GradeColumn& column) { column.statisticsOn = 1; });
  At(1, 1);
  for (const char* grade : {"70", "80", "90"}) {
    Type(std::string(grade).substr(1) + "\r");
    EnterCell(program, Key::Character(grade[0]));
  }
  EXPECT_DOUBLE_EQ(book.stdDeviation[1], 10);
  EXPECT_EQ(Text(3, 73, 77), " 10.0");
  EXPECT_EQ(program.view.grid.cursorRow, 8);
}

TEST_F(CellEntryTest, GradeOnTheLastScreenRowScrolls) {
  struct Case {
    int topRow, row, topAfter;
  } cases[] = {{0, 24, 1}, {20, 24, 20}};
  for (const Case& c : cases) {
    program.view.grid = {1, c.topRow, 24, 40, 1};
    Type("0\r");
    EnterCell(program, Key::Character('9'));
    EXPECT_EQ(program.view.grid.cursorRow, 24);
    EXPECT_EQ(program.view.grid.topRow, c.topAfter);
    EXPECT_EQ(Text(24, 1, 3), std::to_string(c.topAfter + 20) + " ");
  }
}

TEST_F(CellEntryTest, NamesFollowTheRhythmAndSetTheRosterFlag) {
  DrawMainScreen(program, 1, "", 0);
  program.view.grid = {1, 20, 24, 5, 0};
  Type("mith\r");
  EnterCell(program, Key::Character('S'));
  EXPECT_EQ(book.LastName(40), "Smith");
  EXPECT_EQ(program.view.grid.cursorColumn, 20);
  EXPECT_TRUE(program.openClass.rosterChanged);
  EXPECT_EQ(Text(25, 40, 62), "│ Test/Assignmt: <None>");
  EXPECT_EQ(Text(25, 78, 79), "  ");
  Type("ob\r");
  EnterCell(program, Key::Character('B'));
  EXPECT_EQ(book.FirstName(40), "Bob");
  EXPECT_EQ(program.view.grid.cursorColumn, 5);
  EXPECT_EQ(program.view.grid.StudentRow(), 40);
}

TEST_F(CellEntryTest, GradesAloneLeaveTheRosterFlag) {
  Press(key::kRight);
  Press(key::kRight);
  Type("85\r");
  RunMainLoop();
  EXPECT_TRUE(program.openClass.notSaved);
  EXPECT_FALSE(program.openClass.rosterChanged);
}

TEST_F(CellEntryTest, DecliningStillMarksTheClassChanged) {
  book.SetLastName(1, "Smith");
  Type("x");  // types on the last name
  Type("n");
  RunMainLoop();
  EXPECT_EQ(book.LastName(1), "Smith");
  EXPECT_TRUE(program.openClass.notSaved);
}

TEST_F(CellEntryTest, ABurstOfKeysLosesNothing) {
  // Keys that arrive in one read: every one counts, arrows after a grade too.
  Press(key::kRight);
  Press(key::kRight);
  console.TypeAhead("90\r80\r70\r");
  console.PressAhead(key::kDown);
  console.PressAhead(key::kDown);
  console.TypeAhead("60\r");
  for (int i = 0; i < 5; ++i) console.PressAhead(key::kUp);
  console.PressAhead(key::kDown);
  RunMainLoop();
  EXPECT_EQ(book.Grade(1, 1, 1), "90");
  EXPECT_EQ(book.Grade(1, 2, 1), "80");
  EXPECT_EQ(book.Grade(1, 3, 1), "70");
  EXPECT_EQ(book.Grade(1, 4, 1), "");
  EXPECT_EQ(book.Grade(1, 5, 1), "");
  EXPECT_EQ(book.Grade(1, 6, 1), "60");
  EXPECT_FLOAT_EQ(book.classAverage[1], 75);
  EXPECT_EQ(program.view.grid.StudentRow(), 3);  // row 7, five up, one down
}

// Whole key scripts through the main loop, as a teacher types or pastes them.
TEST_F(CellEntryTest, NamesAsTypedAndPasted) {
  const Key han = key::kUnmappable;
  struct Case {
    const char* name;
    std::vector<Keystrokes> keys;
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t beeps;
  } cases[] = {
      {"accented names",
       {"N\xA3\xA4"
        "ez\rJos\x82\r"},
       {{"N\xA3\xA4"
         "ez",
         "Jos\x82"}},
       0},
      {"a first name without a byte leaves the next name on the next row",
       {"Li\r", han, "\rBrown\r"},
       {{"Li", ""}, {"Brown", ""}},
       1},
      {"Last<Tab>First lines", {"Adams\tAmy\rBaker\tBo\r"}, {{"Adams", "Amy"}, {"Baker", "Bo"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    book = Gradebook{};
    console.ClearBeeps();
    PressAll(c.keys);
    RunMainLoop();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      EXPECT_EQ(book.LastName(row), c.rows[i].first);
      EXPECT_EQ(book.FirstName(row), c.rows[i].second);
    }
    EXPECT_EQ(book.LastName(c.rows.size() + 1), "");
    EXPECT_EQ(console.Beeps().size(), c.beeps);
  }
  // The glyphs, not the bytes, are on the screen.
  book = Gradebook{};
  Type(
      "N\xA3\xA4"
      "ez\rJos\x82\r");
  RunMainLoop();
  EXPECT_EQ(Text(5, 5, 9), "Núñez");
  EXPECT_EQ(Text(5, 20, 23), "José");
}

TEST_F(CellEntryTest, GradesWithAFraction) {
  EditColumn(book, 2, [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  EditColumn(book, 2, [&](GradeColumn& column) { column.pointsPossible = "20"; });
  Press(key::kRight);
  Press(key::kRight);
  Type("87.5\r");
  Press(key::kRight);  // row 2 of g2
  Type("17.5\r");
  RunMainLoop();
  EXPECT_EQ(book.Grade(1, 1, 1), "87.5");
  EXPECT_FLOAT_EQ(book.classAverage[1], 87.5);
  EXPECT_EQ(Text(5, 40, 43), "87.5");
  EXPECT_EQ(book.Points(1, 2, 2), "17.5");
  EXPECT_EQ(book.Grade(1, 2, 2), "87");  // 87.5 %, floored
  EXPECT_EQ(Text(6, 45, 48), "87  ");
}

// What is typed into a grade or points cell, what is stored and what the cell
// shows: points count with their fraction, a lone point is refused with a
// beep (the cell keeps what it held), a trailing point goes.
TEST_F(CellEntryTest, GradeAndPointsTextsAsTypedStoredAndShown) {
  struct Case {
    int column;  // g1 percentages, g2 points of 20, g3 points of 40
    std::string oldGrade, oldPoints, keys, grade, points, shown;
    bool refused;
  } cases[] = {
      {1, "", "", "87.5\r", "87.5", "", "87.5", false},
      {1, "", "", "5.\r", "5", "", "5   ", false},
      {1, "", "", "100.\r", "100", "", "100 ", false},
      {1, "", "", ".\r", "", "", "    ", true},
      {1, "90", "", ".y\r\r", "90", "", "90  ", true},
      {1, "90", "", "8y\r.\r", "8", "", "8   ", false},
      {2, "", "", "17.5\r", "87", "17.5", "87  ", false},
      {2, "", "", "5.\r", "25", "5", "25  ", false},
      {2, "", "", ".\r", "", "", "    ", true},
      {2, "50", "10", ".y\r\r", "50", "10", "50  ", true},
      {2, "", "", "I\r", "0", "I", "0   ", false},
      {3, "", "", "39\r", "97", "39", "97  ", false},
      {3, "", "", "39.5\r", "98", "39.5", "98  ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " in g" + std::to_string(c.column));
    book = Gradebook{};
    for (const auto& [number, possible] : {std::pair{2, "20"}, std::pair{3, "40"}}) {
      EditColumn(book, number, [&](GradeColumn& column) {
        column.scoreType = kPointsCorrect;
        column.pointsPossible = possible;
      });
    }
    book.SetGrade(1, 1, c.column, c.oldGrade);
    book.SetPoints(1, 1, c.column, c.oldPoints);
    console.ClearBeeps();
    for (int i = 0; i < c.column + 1; ++i) Press(key::kRight);
    Type(c.keys);
    RunMainLoop();
    EXPECT_EQ(book.Grade(1, 1, c.column), c.grade);
    EXPECT_EQ(book.Points(1, 1, c.column), c.points);
    const int at = GradeScreenColumn(c.column);
    EXPECT_EQ(Text(5, at, at + 3), c.shown);
    int unused = 0;
    for (const BeepRecord& beep : console.Beeps()) unused += beep.hertz == 800;
    EXPECT_EQ(unused, c.refused ? 1 : 0);
    EXPECT_EQ(program.view.grid.StudentRow(), 2);  // Enter moves on either way
  }
}

// X alone excuses a cell of any score type; an X with more beside it is
// refused as a lone point is; an excused cell is typed over after the
// question, and Esc in that edit empties it.
TEST_F(CellEntryTest, XExcusesACellOfAnyScoreType) {
  struct Case {
    int column;  // g1 percentages, g2 points of 50, g3 letters
    std::string oldGrade, oldPoints;
    bool oldExcused;
    std::string keys, grade, points;
    bool excused;
    int refused;
  } cases[] = {
      {1, "", "", false, "X\r", "", "", true, 0},
      {1, "", "", false, "x\r", "", "", true, 0},
      {1, "90", "", false, "Xy\r\r", "", "", true, 0},
      {1, "", "", false, "X5\r", "", "", false, 1},
      {1, "", "", false, "8x\r", "", "", false, 1},
      {1, "90", "", false, "Xy\r5\r", "90", "", false, 1},
      {1, "", "", true, "8y\r5\r", "85", "", false, 0},
      {1, "", "", true, "8n\r", "", "", true, 0},
      {1, "", "", true, "\ry\r\x1b", "", "", false, 0},
      {1, "", "", true, "Xy\r5\r", "", "", true, 1},
      {2, "", "", false, "x\r", "", "", true, 0},
      {2, "90", "45", false, "Xy\r\r", "", "", true, 0},
      {2, "90", "", false, "Xy\r\r", "", "", true, 0},  // a grade typed before the points
      {2, "", "", true, "4y\r0\r", "80", "40", false, 0},
      {3, "", "", false, "x\r", "", "", true, 0},
      {3, "85", "", false, "Xy\r\r", "", "", true, 0},
      {3, "", "", true, "by\r\r", "85", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " in g" + std::to_string(c.column));
    book = Gradebook{};
    EditColumn(book, 2, [&](GradeColumn& column) {
      column.scoreType = kPointsCorrect;
      column.pointsPossible = "50";
    });
    EditColumn(book, 3, [&](GradeColumn& column) { column.scoreType = kLetterGrade; });
    book.SetGrade(1, 1, 4, "70");
    book.SetGrade(1, 1, c.column, c.oldGrade);
    book.SetPoints(1, 1, c.column, c.oldPoints);
    book.SetExcused(1, 1, c.column, c.oldExcused);
    RecomputeAllFigures(book);
    program.view.grid = GridPosition();
    console.ClearBeeps();
    for (int i = 0; i < c.column + 1; ++i) Press(key::kRight);
    Type(c.keys);
    RunMainLoop();
    EXPECT_EQ(book.Excused(1, 1, c.column), c.excused);
    EXPECT_EQ(book.Grade(1, 1, c.column), c.grade);
    EXPECT_EQ(book.Points(1, 1, c.column), c.points);
    const int at = GradeScreenColumn(c.column);
    std::string shown = c.excused ? "EX" : c.grade;
    shown.resize(4, ' ');
    EXPECT_EQ(Text(5, at, at + 3), shown);
    // An excused cell is left out of the average: g4's 70 alone, or with the grade.
    const float average = c.grade.empty() ? 70.0f : (70.0f + std::stof(c.grade)) / 2;
    EXPECT_FLOAT_EQ(book.studentAverage[1], average);
    int unused = 0;
    for (const BeepRecord& beep : console.Beeps()) unused += beep.hertz == 800;
    EXPECT_EQ(unused, c.refused);
    EXPECT_EQ(program.view.grid.StudentRow(), 2);
  }
}

// A letter code page 437 has no byte for beeps, and the status line names it
// until the next key, whether it opens the field or comes inside it.
TEST_F(CellEntryTest, ALetterWithoutAByteIsNamedOnTheStatusLineUntilTheNextKey) {
  std::vector<std::string> statusAtWaits;
  console.OnWait([&](const HeadlessConsole& c) { statusAtWaits.push_back(c.Text(25, 1, 39)); });
  console.Press(Key::Unmappable(0xD8));  // Ø opens the last name
  Type("yvind\r");
  Type("Bj");
  console.Press(Key::Unmappable(0xC1));  // Á inside the first name
  Type("rn\r");
  RunMainLoop();
  EXPECT_EQ(book.LastName(1), "yvind");
  EXPECT_EQ(book.FirstName(1), "Bjrn");
  EXPECT_EQ(console.Beeps().size(), 2u);
  const std::string status = " File: <new file>" + std::string(22, ' ');
  const std::string oslash = " Letter U+00D8 is not in code page 437 ";
  const std::string aacute = " Letter U+00C1 is not in code page 437 ";
  // A wait before each key of the two fields, then the main loop's.
  const std::vector<std::string> expected = {
      oslash, status, status, status, status, status,  // y v i n d Enter
      status, status, aacute, status, status,          // B j r n Enter
      status,
  };
  EXPECT_EQ(statusAtWaits, expected);
  EXPECT_EQ(Attr(25, 2), 0x70);  // the status line's own colours are back
}

// A grade over 100 percent, or more points than the column has, is stored
// and named on the status line; the next key gives the file name back.
TEST_F(CellEntryTest, AGradeThatLooksWrongIsToldUntilTheNextKey) {
  EditColumn(book, 2, [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  EditColumn(book, 2, [&](GradeColumn& column) { column.pointsPossible = "20"; });
  EditColumn(book, 3, [&](GradeColumn& column) { column.scoreType = kLetterGrade; });
  book.SetLastName(1, "Davis");
  book.SetLastName(2, "Featherstonehau");
  const struct {
    int column, row;
    const char* typed;  // the first key, then the rest and Enter
    const char* note;   // the status line after the Enter, blank-filled
  } cases[] = {
      {1, 1, "100", ""},
      {1, 1, "100.", ""},  // the cell holds four characters: 100
      {1, 1, "101", "g1 of Davis: 101% is over 100%"},
      {1, 1, "1820", "g1 of Davis: 1820% is over 100%"},
      {1, 2, "1820", "g1 of Featherstone: 1820% is over 100%"},  // the name gives way
      {1, 3, "1820", "g1 of row 3: 1820% is over 100%"},
      {2, 1, "20", ""},
      {2, 1, "88", "g2 of Davis: 88 is over 20 points"},
      {3, 1, "A", ""},
  };
  for (const auto& c : cases) {
    At(1, c.column, 4 + c.row);
    book.SetGrade(1, c.row, c.column, "");
    book.SetPoints(1, c.row, c.column, "");
    ShowFileStatus(console, "");
    Type(std::string(c.typed).substr(1) + "\r");
    EnterCell(program, Key::Character(c.typed[0]));
    std::string expected = *c.note == '\0' ? "File: <New File>" : c.note;
    expected = (" " + expected).substr(0, 39);
    expected.resize(39, ' ');
    EXPECT_EQ(Text(25, 1, 39), expected) << c.typed;
    EXPECT_EQ(program.view.statusNoted, *c.note != '\0') << c.typed;
    program.view.statusNoted = false;
  }
  EXPECT_EQ(book.Grade(1, 1, 1), "1820");  // stored all the same
  EXPECT_EQ(book.Points(1, 1, 2), "88");
}

}  // namespace
}  // namespace mkt
