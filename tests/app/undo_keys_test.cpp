#include "app/undo_keys.h"

#include <string>
#include <vector>

#include "model/grade_computation.h"
#include "storage/class_format.h"
#include "storage/student_ids.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"

namespace mkt {
namespace {

using key::kDown;
using key::kEsc;
using key::kF1;
using key::kF3;
using key::kRight;
using key::kUp;
constexpr Key kUndo = key::kCtrlZ;
constexpr Key kRedo = key::kCtrlY;

// The class's stored data, as its files and its side file would hold it.
std::string Stored(const Gradebook& book) {
  return ClassFileText(book) + ColumnFileText(book, "LPT1:BIN") + StudentIdsText(book);
}

// The figures the screen shows equal a fresh reckoning from the stored data.
void ExpectFreshFigures(const Gradebook& book) {
  Gradebook fresh = book;
  RecomputeAllFigures(fresh);
  EXPECT_EQ(fresh.studentAverage, book.studentAverage);
  EXPECT_EQ(fresh.classAverage, book.classAverage);
  EXPECT_EQ(fresh.stdDeviation, book.stdDeviation);
}

class UndoKeysTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    // A class as loaded: two students, grades in g1 (Points Correct of 20,
    // statistics on) and g2, g9 on page 2.
    program.openClass.book = Gradebook();
    Gradebook& book = program.openClass.book;
    book.SetLastName(1, "Baker");
    book.SetFirstName(1, "Ann");
    book.SetLastName(2, "Adams");
    EditColumn(book, 1, [](GradeColumn& c) {
      c.scoreType = kPointsCorrect;
      c.pointsPossible = "20";
      c.statisticsOn = 1;
    });
    book.SetPoints(1, 1, 1, "15");
    book.SetGrade(1, 1, 1, "75");
    book.SetGrade(1, 2, 2, "80");
    book.SetGrade(2, 2, 1, "60");
    book.SetPageFlag(1, 1);
    book.SetPageFlag(2, 1);
    RecomputeAllFigures(book);
    program.openClass.rosterChanged = true;
    program.openClass.history.Reset();
    program.openClass.history.MarkSaved();
  }
  // The keys one after another, the teacher pausing after each move up or
  // down (a move drops the arrows already waiting, as for a held key).
  void Run(const std::vector<Keystrokes>& script) {
    for (const Keystrokes& step : script) {
      for (Key key : step.keys) {
        Press(key);
        if (key == kDown || key == key::kUp) console.Pause();
      }
    }
    RunMainLoop();
  }
  bool StatusSays(const std::string& text) const {
    return Text(25, 2, 1 + static_cast<int>(text.size())) == text;
  }
};

// Every kind of change: made, undone (the class as before, the not-saved
// flag cleared, as it was loaded), redone (as after, the flag set).
TEST_F(UndoKeysTest, EveryKindOfChangeIsUndoneAndRedoneWhole) {
  struct Case {
    const char* name;
    std::vector<Keystrokes> keys;
    const char* undone;
  };
  const std::vector<Case> cases = {
      {"points in an empty cell", {kRight, kRight, kDown, "9\r"}, "Undone: g1 of Adams"},
      {"a grade over a grade",
       {kRight, kRight, kRight, kDown, "9", "y\r", "5\r"},
       "Undone: g2 of Adams"},
      {"points over points, after Field Not Empty",
       {kRight, kRight, "1", "y\r", "8\r"},
       "Undone: g1 of Baker"},
      {"a grade emptied",
       {kRight, kRight, kRight, kDown, "8", "y\r", "\b\r"},
       "Undone: g2 of Adams"},
      {"a grade excused", {kRight, kRight, kRight, kDown, "X", "y\r", "\r"}, "Undone: g2 of Adams"},
      {"an empty cell excused", {kRight, kRight, kRight, "x\r"}, "Undone: g2 of Baker"},
      {"a last name", {"C", "y\r", "lark\r"}, "Undone: last name of row 1"},
      {"a first name", {kRight, "B", "y\r", "ea\r"}, "Undone: first name of row 1"},
      {"a grade options editor visit: a weight and the statistics",
       {kF3, "\r", kRight, " ", kDown, kDown, " ", kEsc},
       "Undone: Grade Options"},
      {"Grade Display", {kF3, kDown, "\r", "2\r"}, "Undone: Grade Display"},
      {"Alphabetize", {kF3, kDown, kDown, "\r", "y\r"}, "Undone: Alphabetize"},
      {"a student window visit: an ID, an e-mail and withdrawn",
       {kF3, kUp, kUp, "\r", "S1\r", kDown, "ann@school.example\r", kDown, "y", kEsc},
       "Undone: Student"},
      {"a student taken out of the class",
       {kF3, kUp, kUp, "\r", kDown, kDown, kDown, "\r", "y\r"},
       "Undone: Student"},
      {"a categories window visit",
       {kF3, kUp, "\r", "Quizzes\r", kRight, "40\r", kRight, "1\r", kRight, "1-2\r", kEsc},
       "Undone: Categories"},
      {"New File keeping the class list", {kF1, "\r", "y\r"}, "Undone: New File"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetUp();
    program.view.grid = GridPosition();
    program.openClass.notSaved = false;
    const std::string before = Stored(program.openClass.book);
    Run(test.keys);
    const std::string after = Stored(program.openClass.book);
    ASSERT_TRUE(after != before);
    EXPECT_TRUE(program.openClass.notSaved);
    ExpectFreshFigures(program.openClass.book);

    Run({kUndo});
    EXPECT_TRUE(Stored(program.openClass.book) == before);
    EXPECT_FALSE(program.openClass.notSaved);
    EXPECT_TRUE(StatusSays(test.undone)) << Text(25, 1, 39);
    ExpectFreshFigures(program.openClass.book);

    Run({kRedo});
    EXPECT_TRUE(Stored(program.openClass.book) == after);
    EXPECT_TRUE(program.openClass.notSaved);
    EXPECT_TRUE(StatusSays("Redone:")) << Text(25, 1, 39);
    ExpectFreshFigures(program.openClass.book);

    // Nothing left to redo: a beep, and the class stays.
    const std::size_t beeps = console.Beeps().size();
    Run({kRedo});
    EXPECT_EQ(console.Beeps().size(), beeps + 1);
    EXPECT_TRUE(Stored(program.openClass.book) == after);
    // The next key puts the file back on the status line.
    Run({kDown});
    EXPECT_TRUE(StatusSays("File:")) << Text(25, 1, 39);
  }
}

// Each Run starts as the main loop does, on row 1's last name.
TEST_F(UndoKeysTest, StepsGoBackInOrderAndANewStepEndsTheRedo) {
  const std::string loaded = Stored(program.openClass.book);
  const std::vector<Keystrokes> toG3{kRight, kRight, kRight, kRight};
  std::vector<Keystrokes> keys = toG3;
  keys.insert(keys.end(), {"70\r", "71\r"});  // g3 of rows 1 and 2
  Run(keys);
  const std::string two = Stored(program.openClass.book);
  Run({kUndo});
  EXPECT_EQ(program.openClass.book.Grade(1, 2, 3), "");
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 3), "70");
  EXPECT_TRUE(program.openClass.notSaved);
  Run({kUndo});
  EXPECT_TRUE(Stored(program.openClass.book) == loaded);
  EXPECT_FALSE(program.openClass.notSaved);
  const std::size_t beeps = console.Beeps().size();
  Run({kUndo});  // nothing more
  EXPECT_EQ(console.Beeps().size(), beeps + 1);
  Run({kRedo, kRedo});
  EXPECT_TRUE(Stored(program.openClass.book) == two);
  // Two undone, one redone, then a change: the step still undone is gone
  // for good.
  Run({kUndo, kUndo, kRedo});
  keys = toG3;
  keys.insert(keys.end(), {kDown, kDown, "5\r"});  // g3 of row 3
  Run(keys);
  EXPECT_EQ(program.openClass.book.Grade(1, 2, 3), "");
  EXPECT_EQ(program.openClass.book.Grade(1, 3, 3), "5");
  EXPECT_EQ(program.openClass.history.Redo(program.openClass.book), -1);
  Run({kUndo, kUndo});
  EXPECT_TRUE(Stored(program.openClass.book) == loaded);
  EXPECT_FALSE(program.openClass.notSaved);
}

// Only the main screen takes the two keys: in a field, a menu and a
// question they do as every other control character there.
TEST_F(UndoKeysTest, CtrlZAndCtrlYUndoNothingInAFieldAMenuOrAQuestion) {
  std::vector<Keystrokes> keys{kRight, kRight, kRight, kRight, "70\r"};  // g3 of row 1
  const std::vector<std::vector<Keystrokes>> elsewhere{
      {"6", kUndo, kRedo, "\r"},                // in a field
      {kF3, kUndo, kRedo, kEsc},                // in a menu
      {kF3, kDown, kDown, "\r", kUndo, kEsc}};  // in a question
  for (const auto& more : elsewhere) keys.insert(keys.end(), more.begin(), more.end());
  Run(keys);
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 3), "70");
  EXPECT_EQ(program.openClass.book.Grade(1, 2, 3), "6");
  EXPECT_EQ(program.openClass.book.LastName(1), "Baker");  // not alphabetized
  Run({kUndo});
  EXPECT_EQ(program.openClass.book.Grade(1, 2, 3), "");
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 3), "70");
}

// A grade on page 2, row 30; the cursor taken to page 1, row 1: the undo
// shows page 2 with row 30, the cursor on g9, the figures as if worked out
// afresh and on the statistics line.
TEST_F(UndoKeysTest, UndoGoesToTheChangedCellOnAnotherPage) {
  Gradebook& book = program.openClass.book;
  book.SetLastName(30, "Young");
  EditColumn(book, 9, [](GradeColumn& c) { c.statisticsOn = 1; });
  book.SetGrade(2, 1, 1, "90");
  RecomputeAllFigures(book);
  program.openClass.history.Reset();
  std::vector<Keystrokes> keys{key::kEnd};                // row 40
  for (int i = 0; i < 10; ++i) keys.push_back(kRight);    // to g9
  for (int i = 0; i < 10; ++i) keys.push_back(key::kUp);  // to row 30
  keys.insert(keys.end(), {"50\r", key::kHome, key::kLeft});
  Run(keys);
  EXPECT_EQ(book.Grade(2, 30, 1), "50");
  ASSERT_EQ(program.view.grid.page, 1);
  Run({kUndo});
  EXPECT_EQ(book.Grade(2, 30, 1), "");
  EXPECT_EQ(program.view.grid.page, 2);
  EXPECT_EQ(program.view.grid.StudentRow(), 30);
  EXPECT_EQ(program.view.grid.gradeColumn, 1);
  EXPECT_EQ(program.view.grid.cursorColumn, GradeScreenColumn(1));
  EXPECT_EQ(Text(3, 2, 9), "Page:  2");
  EXPECT_TRUE(StatusSays("Undone: g9 of Young")) << Text(25, 1, 39);
  ExpectFreshFigures(book);
  const std::string average = StatisticsText(book.classAverage[9]);
  EXPECT_EQ(Text(3, 50, 49 + static_cast<int>(average.size())), average);
  Run({kRedo});
  EXPECT_EQ(book.Grade(2, 30, 1), "50");
  ExpectFreshFigures(book);
  const std::string deviation = StatisticsText(book.stdDeviation[9]);
  EXPECT_NE(book.stdDeviation[9], 0.0);
  EXPECT_EQ(Text(3, 73, 72 + static_cast<int>(deviation.size())), deviation);
}

// 1,200 grade entries on a full class: each one is a step, and the history
// holds them in a few hundred kB.
TEST(UndoHistoryTest, AThousandStepsOfAFullClassFitInAFewHundredKilobytes) {
  Gradebook book;
  UndoHistory history;
  for (int row = 1; row <= kRows; ++row) {
    book.SetLastName(row, "Student" + std::to_string(row));
    for (int n = 1; n <= kGradeNumbers; ++n)
      book.SetGrade((n - 1) / 8 + 1, row, (n - 1) % 8 + 1, "85");
  }
  book.SetRecorder(&history);
  for (int step = 0; step < 1200; ++step) {
    const int n = step % kGradeNumbers;
    book.SetGrade(n / 8 + 1, step % kRows + 1, n % 8 + 1, std::to_string(step));
    history.EndAction();
  }
  const HistoryData& data = history.Data();
  EXPECT_GE(data.steps.size(), 1000u);
  const std::size_t bytes =
      data.changes.capacity() * sizeof(Change) + data.steps.capacity() * sizeof(HistoryStep);
  EXPECT_LT(bytes, 300u * 1024) << bytes;
  int undone = 0;
  while (history.Undo(book) >= 0) ++undone;
  EXPECT_GE(undone, 1000);
}

}  // namespace
}  // namespace mkt
