/*
 * Checks the rules the Gradebook keeps when it is changed: which calls move its revision counters,
 * how whole rows are exchanged or removed, how excused cells and grades displace each other, and
 * how category numbers are read and kept apart. The undo tests attach an UndoHistory with
 * SetRecorder, close each action with EndAction and then step back and forth. They compare whole
 * classes through ClassText, so a field that was not restored shows up without being named.
 */
#include "model/gradebook.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/grade_computation.h"
#include "model/undo_history.h"
#include "support/book_edit.h"

namespace mkt {
namespace {

// A class with a little of everything, so every change has something to change.
Gradebook SmallClass() {
  Gradebook book;
  book.SetLastName(1, "Baker");
  book.SetFirstName(1, "Bob");
  book.SetLastName(2, "Adams");
  book.SetGrade(1, 1, 1, "90");
  book.SetGrade(2, 2, 3, "I");
  book.SetPoints(1, 1, 2, "40");
  book.SetPageFlag(1, 1);
  return book;
}

// A change must raise the overall revision and also that of the row or the settings it touched.
// Setting a value to what it already is, reading, copying and recomputing figures must leave the
// overall revision alone.
TEST(GradebookTest, EveryChangeToTheClassMovesTheRevisionAndNothingElseDoes) {
  struct Case {
    const char* name;
    std::function<void(Gradebook&)> change;
    int row;  // the row whose revision moves; 0: the settings'
  };
  const GradeColumn quiz{
      .weight = 2, .description = "Quiz", .scoreType = kPointsCorrect, .pointsPossible = "50"};
  const Case changes[] = {
      {"last name", [](Gradebook& b) { b.SetLastName(3, "Clark"); }, 3},
      {"first name", [](Gradebook& b) { b.SetFirstName(2, "Ann"); }, 2},
      {"grade", [](Gradebook& b) { b.SetGrade(6, 40, 8, "0"); }, 40},
      {"grade emptied", [](Gradebook& b) { b.SetGrade(2, 2, 3, ""); }, 2},
      {"points", [](Gradebook& b) { b.SetPoints(1, 1, 2, "45"); }, 1},
      {"column setting", [&](Gradebook& b) { b.SetColumn(9, quiz); }, 0},
      {"one field of a column",
       [](Gradebook& b) {
         // SetColumn replaces the whole column, so one field is changed by reading the column,
         // altering the copy and writing it back.
         GradeColumn column = b.Column(48);
         column.statisticsOn = 1;
         b.SetColumn(48, column);
       },
       0},
      {"page flag", [](Gradebook& b) { b.SetPageFlag(2, 1); }, 0},
      {"Grade Display", [](Gradebook& b) { b.SetGradeDisplay(kDisplayLetter); }, 0},
      {"Alphabetize's row exchange", [](Gradebook& b) { b.SwapRows(1, 2); }, 1},
      {"names cleared", [](Gradebook& b) { b.ClearNames(1); }, 1},
      {"cells cleared", [](Gradebook& b) { b.ClearCells(2); }, 2},
      {"cell excused", [](Gradebook& b) { b.SetExcused(3, 5, 2, true); }, 5},
      {"student withdrawn", [](Gradebook& b) { b.SetWithdrawn(2, true); }, 2},
      {"category",
       [](Gradebook& b) {
         b.SetCategory(8, {"Quizzes", 40, 1, {0b110}});
       },
       0},
      {"student removed", [](Gradebook& b) { b.RemoveStudent(1); }, 1},
      {"another class taken whole", [](Gradebook& b) { b = Gradebook(); }, 1},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    Gradebook book = SmallClass();
    // The copy keeps the counters as they were, which gives the base for the comparisons below.
    const Gradebook before = book;
    c.change(book);
    // This holds even when a fresh Gradebook is assigned over the class: the number must go up and
    // not be taken from the new one, or whoever remembers the old number could miss the change.
    EXPECT_GT(book.Revision(), before.Revision());
    if (c.row == 0) {
      EXPECT_GT(book.SettingsRevision(), before.SettingsRevision());
    } else {
      EXPECT_GT(book.RowRevision(c.row), before.RowRevision(c.row));
    }
  }

  const Case noChanges[] = {
      {"a name set to itself", [](Gradebook& b) { b.SetLastName(1, "Baker"); }, 0},
      {"a grade set to itself", [](Gradebook& b) { b.SetGrade(1, 1, 1, "90"); }, 0},
      {"a column set to itself", [](Gradebook& b) { b.SetColumn(5, b.Column(5)); }, 0},
      {"Grade Display as it is", [](Gradebook& b) { b.SetGradeDisplay(kDisplayPercentage); }, 0},
      {"empty rows cleared", [](Gradebook& b) { b.ClearCells(30); }, 0},
      {"an empty cell not excused", [](Gradebook& b) { b.SetExcused(1, 9, 1, false); }, 0},
      {"averages and deviations",
       [](Gradebook& b) {
         // Averages and deviations are derived from the cells, so computing them for the whole
         // class must not look like an edit.
         for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(b, row);
         for (int page = 1; page <= kPages; ++page) {
           for (int column = 1; column <= kColumns; ++column) {
             UpdateClassAverage(b, page, column);
             UpdateStdDeviation(b, page, column);
           }
         }
         RecomputeStdDeviations(b);
       },
       0},
      {"reading",
       [](Gradebook& b) {
         const Gradebook& read = b;
         (void)read.LastName(1);
         (void)read.Grade(1, 1, 1);
         (void)read.Column(1);
         (void)read.RowInUse(2);
       },
       0},
      {"a copy made", [](Gradebook& b) { const Gradebook copy = b; }, 0},
  };
  for (const Case& c : noChanges) {
    SCOPED_TRACE(c.name);
    Gradebook book = SmallClass();
    const std::uint64_t revision = book.Revision();
    c.change(book);
    // The row in these cases is not used, since no counter is expected to move.
    EXPECT_EQ(book.Revision(), revision);
  }
}

TEST(GradebookTest, SwapRowsExchangesTheWholeRow) {
  Gradebook book = SmallClass();
  // The average is a plain member written directly, yet it has to travel with its row like the
  // cells do.
  book.studentAverage[1] = 90;
  book.SetStudentId(1, "s-1");
  book.SetWithdrawn(1, true);
  // Page 6, column 8 is the last cell of a row, so an exchange that stopped short would be
  // noticed.
  book.SetExcused(6, 1, 8, true);
  book.SwapRows(1, 2);
  EXPECT_EQ(book.StudentId(2), "s-1");
  EXPECT_TRUE(book.Withdrawn(2));
  EXPECT_FALSE(book.Withdrawn(1));
  EXPECT_TRUE(book.Excused(6, 2, 8));
  EXPECT_FALSE(book.Excused(6, 1, 8));
  EXPECT_EQ(book.LastName(1), "Adams");
  EXPECT_EQ(book.LastName(2), "Baker");
  EXPECT_EQ(book.FirstName(2), "Bob");
  EXPECT_EQ(book.Grade(1, 2, 1), "90");
  EXPECT_EQ(book.Points(1, 2, 2), "40");
  EXPECT_EQ(book.Grade(2, 1, 3), "I");
  EXPECT_EQ(book.studentAverage[2], 90);
}

// Excusing a cell empties it, whether it held a grade or points. Writing a value takes the mark
// away, but writing empty text does not, so an excused cell never holds a grade as well.
TEST(GradebookTest, AnExcusedCellIsEmptyAndAGradeTakesTheMarkAway) {
  Gradebook book = SmallClass();
  book.SetExcused(1, 1, 2, true);  // a points cell
  EXPECT_TRUE(book.Excused(1, 1, 2));
  EXPECT_EQ(book.Points(1, 1, 2), "");
  book.SetExcused(1, 1, 1, true);
  EXPECT_EQ(book.Grade(1, 1, 1), "");
  book.SetGrade(1, 1, 1, "");  // emptying keeps the mark
  EXPECT_TRUE(book.Excused(1, 1, 1));
  book.SetGrade(1, 1, 1, "75");
  EXPECT_FALSE(book.Excused(1, 1, 1));
  book.SetPoints(1, 1, 2, "30");
  EXPECT_FALSE(book.Excused(1, 1, 2));
}

TEST(GradebookTest, RemovingAStudentMovesTheRowsBelowUpAndOneUndoPutsThemBack) {
  Gradebook book;
  UndoHistory history;
  // Each value carries its row number, so a cell that ends up in the wrong row can be told: the 63
  // of row 3 must be found in row 2 afterwards.
  for (int row = 1; row <= 5; ++row) {
    book.SetLastName(row, "Last" + std::to_string(row));
    book.SetGrade(6, row, 8, std::to_string(60 + row));
    book.SetStudentId(row, "id" + std::to_string(row));
  }
  book.SetExcused(2, 4, 1, true);
  book.SetWithdrawn(5, true);
  book.SetPoints(3, 3, 3, "12");
  book.SetLastName(40, "Zed");  // the last row too moves up
  const std::string before = ClassText(book);
  // Attached after the class is filled, so the history holds the removal and none of the setup.
  book.SetRecorder(&history);
  book.RemoveStudent(2);
  // Closes the action, so that everything the removal recorded is undone in one step.
  history.EndAction();

  // The first entry is a filler that makes the index equal to the row number.
  const std::vector<std::string> expected = {"", "Last1", "Last3", "Last4", "Last5", "", "", ""};
  for (int row = 1; row < static_cast<int>(expected.size()); ++row) {
    EXPECT_EQ(book.LastName(row), expected[row]) << row;
  }
  EXPECT_EQ(book.LastName(39), "Zed");
  EXPECT_EQ(book.LastName(40), "");
  EXPECT_EQ(book.Grade(6, 2, 8), "63");
  EXPECT_EQ(book.Points(3, 2, 3), "12");
  EXPECT_EQ(book.StudentId(3), "id4");
  EXPECT_TRUE(book.Excused(2, 3, 1));
  EXPECT_TRUE(book.Withdrawn(4));
  // The mark went up to row 4 with its student, and row 5 now has what was in the empty row 6.
  EXPECT_FALSE(book.Withdrawn(5));

  const std::string after = ClassText(book);
  ASSERT_EQ(history.Undo(book), 0);
  EXPECT_EQ(ClassText(book), before);
  ASSERT_EQ(history.Redo(book), 0);
  EXPECT_EQ(ClassText(book), after);
}

TEST(GradebookTest, TheTermsChangesAreUndoneRedoneAndFitTheChangeLog) {
  const std::function<void(Gradebook&)> actions[] = {
      [](Gradebook& b) { b.SetExcused(1, 1, 1, true); },
      [](Gradebook& b) { b.SetGrade(2, 2, 3, "80"); },  // over an excused cell
      [](Gradebook& b) { b.SetWithdrawn(1, true); },
      [](Gradebook& b) {
        // Bits 1, 2 and 9 are set, so this category takes those grade numbers before the next one
        // asks for all of them.
        b.SetCategory(1, {"Tests", 60, 2, {0b1000000110}});
      },
      [](Gradebook& b) {
        // Asks for every number and gives a name containing the character that separates the
        // fields of a category's text. The recorded change must still pass ChangeFits.
        b.SetCategory(2, {"Quiz\x1F\x1F", 0, 9, {~0ULL}});
      },
      [](Gradebook& b) { b.SwapRows(1, 2); },
      [](Gradebook& b) { b.RemoveStudent(1); },
  };
  Gradebook book = SmallClass();
  // Marked before the recorder is attached, so the second action has an excused cell to write
  // over, and undoing it must bring the mark back.
  book.SetExcused(2, 2, 3, true);
  book.SetCategory(3, {"Project", 20, 0, {1ULL << 48}});
  UndoHistory history;
  book.SetRecorder(&history);
  // states[0] is the class before any action and states[n] the class after the nth.
  std::vector<std::string> states = {ClassText(book)};
  for (const auto& action : actions) {
    action(book);
    history.EndAction();
    states.push_back(ClassText(book));
  }
  for (const Change& change : history.Data().changes) {
    EXPECT_TRUE(ChangeFits(change)) << static_cast<int>(change.kind) << " " << change.after;
  }
  // Numbers other categories hold were not taken.
  EXPECT_EQ(GradeNumberListText(book.Category(2).numbers), "3-8,10-47");
  // Starts at the state before the last action. The index is signed because the loop ends by going
  // below 0.
  for (int step = static_cast<int>(states.size()) - 2; step >= 0; --step) {
    history.Undo(book);
    EXPECT_EQ(ClassText(book), states[step]) << step;
  }
  for (std::size_t step = 1; step < states.size(); ++step) {
    history.Redo(book);
    EXPECT_EQ(ClassText(book), states[step]) << step;
  }

  // Each entry breaks one limit: a flag other than 0 or 1, page 7, row 41, category 9, weight 101,
  // 10 grades to drop, grade number 49, a missing last separator, and a name of sixteen
  // characters. The literals are split after \x1F because a hex escape would swallow the digits
  // that follow.
  const Change damaged[] = {
      {ChangeKind::kExcused, 1, 1, 1, "0", "2"},
      {ChangeKind::kExcused, 7, 1, 1, "0", "1"},
      {ChangeKind::kWithdrawn, 0, 41, 0, "0", "1"},
      {ChangeKind::kCategory, 0, 0, 9, CategoryText({}), CategoryText({})},
      {ChangeKind::kCategory, 0, 0, 1, CategoryText({}),
       "101\x1F"
       "0\x1F"
       "1\x1F"},
      {ChangeKind::kCategory, 0, 0, 1, CategoryText({}),
       "10\x1F"
       "10\x1F"
       "1\x1F"},
      {ChangeKind::kCategory, 0, 0, 1, CategoryText({}),
       "10\x1F"
       "1\x1F"
       "49\x1F"},
      {ChangeKind::kCategory, 0, 0, 1, CategoryText({}),
       "10\x1F"
       "1\x1F"
       "1"},
      {ChangeKind::kCategory, 0, 0, 1, CategoryText({}),
       "1\x1F"
       "1\x1F"
       "1\x1F"
       "Sixteen letters!"},
  };
  for (const Change& change : damaged) EXPECT_FALSE(ChangeFits(change)) << change.after;
}

// Spaces are ignored and overlapping items merge, so " 9 , 1 - 3,2 " reads back as "1-3,9". Wholly
// empty text is an empty set, but an empty item beside a comma is refused. A number held by
// another category is refused too, and the lowest is reported: 1-48 stops at 7, although 20 is
// also taken.
TEST(GradebookTest, CategoryGradeNumbersAsTyped) {
  Gradebook book;
  book.SetCategory(1, {"Tests", 40, 0, {0b10000000}});  // grade 7
  // Has no name, so the message has to fall back on the category's index.
  book.SetCategory(2, {"", 40, 0, {1ULL << 20}});
  const struct {
    const char* typed;
    int index;
    const char* list;     // read back, when it reads
    const char* problem;  // otherwise
  } cases[] = {
      {"1-6,9", 3, "1-6,9", ""},
      {" 9 , 1 - 3,2 ", 3, "1-3,9", ""},
      {"", 3, "", ""},
      {"7,8", 1, "7,8", ""},  // its own number
      {"8,10", 3, "8,10", ""},
      {"1-48", 3, "", "Grade 7 is in Tests"},
      {"20-22", 1, "", "Grade 20 is in category 2"},
      {"0", 3, "", "\"0\" is not a number or range of 1 to 48"},
      {"1-49", 3, "", "\"1-49\" is not a number or range of 1 to 48"},
      {"6-1", 3, "", "\"6-1\" is not a number or range of 1 to 48"},
      {"1,,2", 3, "", "\"\" is not a number or range of 1 to 48"},
      {"1,", 3, "", "\"\" is not a number or range of 1 to 48"},
      {"+3", 3, "", "\"+3\" is not a number or range of 1 to 48"},
      {"g9", 3, "", "\"g9\" is not a number or range of 1 to 48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    GradeNumberSet numbers;
    std::string problem;
    const bool read = ReadCategoryNumbers(book, c.index, c.typed, numbers, problem);
    // The problem text must be empty exactly when the numbers were read, and the set is compared
    // only in that case.
    EXPECT_EQ(read, *c.problem == '\0');
    EXPECT_EQ(problem, c.problem);
    if (read) {
      EXPECT_EQ(GradeNumberListText(numbers), c.list);
    }
  }
}

}  // namespace
}  // namespace mkt
