#include "model/gradebook.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/grade_computation.h"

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
      {"another class taken whole", [](Gradebook& b) { b = Gradebook(); }, 1},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    Gradebook book = SmallClass();
    const Gradebook before = book;
    c.change(book);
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
      {"averages and deviations",
       [](Gradebook& b) {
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
    EXPECT_EQ(book.Revision(), revision);
  }
}

TEST(GradebookTest, SwapRowsExchangesTheWholeRow) {
  Gradebook book = SmallClass();
  book.studentAverage[1] = 90;
  book.SwapRows(1, 2);
  EXPECT_EQ(book.LastName(1), "Adams");
  EXPECT_EQ(book.LastName(2), "Baker");
  EXPECT_EQ(book.FirstName(2), "Bob");
  EXPECT_EQ(book.Grade(1, 2, 1), "90");
  EXPECT_EQ(book.Points(1, 2, 2), "40");
  EXPECT_EQ(book.Grade(2, 1, 3), "I");
  EXPECT_EQ(book.studentAverage[2], 90);
}

}  // namespace
}  // namespace mkt
