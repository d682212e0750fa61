/*
 * Checks the figures computed from a Gradebook's cells: student and class averages, deviations,
 * dropped grades, percentages from points, and their display as text or letter. Expected averages
 * are written out as arithmetic on the cells, so each can be followed by hand. Averages are stored
 * as 32-bit floats, which is why some checks cast to float and others allow a small tolerance.
 * Order matters where figures build on each other: the class average must be updated before the
 * deviation, which reads the stored mean.
 */
#include "model/grade_computation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/book_edit.h"

namespace mkt {
namespace {

class AverageTest : public ::testing::Test {
 protected:
  void Set(int page, int row, int column, const std::string& text) {
    book.SetGrade(page, row, column, text);
  }
  Gradebook book;
};

TEST_F(AverageTest, WorkedStudentAverage) {
  // Grade 1 = 80 (weight 1), grade 2 = 90 (weight 2), grade 9 = I (weight .5).
  Set(1, 3, 1, "80");
  Set(1, 3, 2, "90");
  Set(2, 3, 1, "I");
  // Grade numbers run through the pages, eight columns to a page: page 2, column 1 is (2 - 1) * 8
  // + 1 = 9.
  EditColumn(book, 2, [&](GradeColumn& column) { column.weight = 2; });
  EditColumn(book, 9, [&](GradeColumn& column) { column.weight = 0.5; });
  UpdateStudentAverage(book, 3);
  EXPECT_EQ(book.studentAverage[3], static_cast<float>(260.0 / 3.5));
  EXPECT_FLOAT_EQ(book.studentAverage[3], 74.28571f);
  EXPECT_EQ(AverageText(book.studentAverage[3], kDisplayPercentage), " 74");
  EXPECT_EQ(AverageText(book.studentAverage[3], kDisplayLetter), " C");
  EXPECT_EQ(LetterForGrade("74.28571"), "C");
  // The update touches just the row asked for, so row 2 still has its starting value.
  EXPECT_EQ(book.studentAverage[2], 0.0f);
}

TEST_F(AverageTest, StudentAverageUsesEveryPageAndWeight) {
  // 100 at weight 8 on page 6, 0 at weight .25 on page 4: 800 / 8.25.
  Set(6, 40, 8, "100");
  Set(4, 40, 3, "0");
  EditColumn(book, GradeNumber(6, 8), [&](GradeColumn& column) { column.weight = 8; });
  EditColumn(book, GradeNumber(4, 3), [&](GradeColumn& column) { column.weight = 0.25; });
  UpdateStudentAverage(book, 40);
  EXPECT_EQ(book.studentAverage[40], static_cast<float>(800.0 / 8.25));
  EXPECT_FLOAT_EQ(book.studentAverage[40], 96.9697f);
}

// The average really is 0 here, and AverageText shows 0 as empty text, so such a row looks the
// same as one without grades.
TEST_F(AverageTest, RowOfZerosAndIncompletesShowsBlank) {
  Set(1, 1, 1, "0");
  Set(3, 1, 5, "I");
  UpdateStudentAverage(book, 1);
  EXPECT_EQ(book.studentAverage[1], 0.0f);
  EXPECT_EQ(AverageText(book.studentAverage[1], kDisplayPercentage), "");
}

TEST_F(AverageTest, ClassAverageAndDeviation) {
  const struct {
    std::vector<std::string> cells;
    float average;
    double deviation;
  } cases[] = {
      {{"70", "80", "90"}, 80, 10},          {{"75"}, 75, 0}, {{"90", "90"}, 90, 0}, {{}, 0, 0},
      {{"I", "100"}, 50, std::sqrt(5000.0)},
  };
  for (const auto& c : cases) {
    Gradebook fresh;
    // Drops the cells of the case before, which would otherwise count in this one.
    book = fresh;
    // Spread over rows, with empty rows between, including row 40.
    int row = 40;
    for (const auto& cell : c.cells) {
      Set(2, row, 3, cell);
      // Three cells land in rows 40, 33 and 26, so the count must come from filled cells and not
      // from the position of the last one.
      row -= 7;
    }
    book.stdDeviation[GradeNumber(2, 3)] = 123;  // a stale value must be replaced
    UpdateClassAverage(book, 2, 3);
    // Must follow UpdateClassAverage, since it measures the distances from the mean stored there.
    UpdateStdDeviation(book, 2, 3);
    EXPECT_EQ(book.classAverage[11], c.average) << c.cells.size();
    EXPECT_DOUBLE_EQ(book.stdDeviation[11], c.deviation) << c.cells.size();
  }
}

TEST_F(AverageTest, DeviationUsesTheStoredThirtyTwoBitMean) {
  // 1/3 is not exact in 32 bits; the deviation must use that rounded mean.
  Set(1, 1, 1, "0");
  Set(1, 2, 1, "0");
  Set(1, 3, 1, "1");
  UpdateClassAverage(book, 1, 1);
  UpdateStdDeviation(book, 1, 1);
  // Narrowing to float and widening again repeats the rounding the stored mean has gone through.
  // The division by 2 below is three grades less one.
  const double mean = static_cast<double>(static_cast<float>(1.0 / 3.0));
  const double expected = std::sqrt((mean * mean + mean * mean + (1 - mean) * (1 - mean)) / 2);
  EXPECT_EQ(book.stdDeviation[1], expected);
}

// Classes of a term against the averages worked out here from their cells.
// Grade numbers 1-3 are quizzes, 4-5 tests, 6 a project, 7 in no category.
TEST(TermAverageTest, AveragesFollowExcusedWithdrawnRemovedAndCategories) {
  // Bit n of the set stands for grade number n and bit 0 is unused, so 0b1110 is grades 1, 2 and
  // 3. The two numbers before the set are the weight and how many of the lowest grades to drop.
  const GradeCategory quizzes{"Quizzes", 40, 0, {0b1110}};
  const GradeCategory tests{"Tests", 40, 0, {0b110000}};
  const GradeCategory project{"Project", 20, 0, {0b1000000}};
  struct Case {
    const char* name;
    std::function<void(Gradebook&)> setUp;
    double row1, row2;     // the students' averages
    double classAverage1;  // of grade 1
  };
  // Grade 2 has weight 2 throughout. Without categories, row 1 is 510 / 8 = 63.75, the 0 of grade
  // 7 included.
  const Case cases[] = {
      {"no categories: every cell, weighted", [](Gradebook&) {},
       (80 + 2 * 60 + 90 + 70 + 100 + 50 + 0) / 8.0, (100 + 2 * 90 + 70) / 4.0,
       (80 + 100 + 85) / 3.0},
      {"an excused cell leaves every figure", [](Gradebook& b) { b.SetExcused(1, 1, 1, true); },
       (2 * 60 + 90 + 70 + 100 + 50 + 0) / 7.0, (100 + 2 * 90 + 70) / 4.0, (100 + 85) / 2.0},
      {"categories adding to 100",
       [&](Gradebook& b) {
         // Each category is averaged first and then weighted: row 1 has 72.5, 85 and 50, so (40 *
         // 72.5 + 40 * 85 + 20 * 50) / 100 = 73. Grade 7 is in no category and drops out. Row 2
         // has quizzes only, so it is divided by 40 and not by 100.
         b.SetCategory(1, quizzes);
         b.SetCategory(2, tests);
         b.SetCategory(3, project);
       },
       (40 * (80 + 2 * 60 + 90) / 4.0 + 40 * (70 + 100) / 2.0 + 20 * 50) / 100,
       (40 * (100 + 2 * 90 + 70) / 4.0) / 40, (80 + 100 + 85) / 3.0},
      {"categories adding to less than 100",
       [&](Gradebook& b) {
         // The divisor is the sum of the weights in use, here 50: (30 * 72.5 + 20 * 85) / 50 =
         // 77.5. Categories 2 to 4 stay unset, so a gap in the indexes does no harm.
         b.SetCategory(1, {"Quizzes", 30, 0, quizzes.numbers});
         b.SetCategory(5, {"Tests", 20, 0, tests.numbers});
       },
       (30 * (80 + 2 * 60 + 90) / 4.0 + 20 * (70 + 100) / 2.0) / 50, (100 + 2 * 90 + 70) / 4.0,
       (80 + 100 + 85) / 3.0},
      {"a category with every cell excused is left out",
       [&](Gradebook& b) {
         b.SetCategory(1, quizzes);
         b.SetCategory(2, tests);
         // With both tests excused, the weight of Tests leaves the divisor too, and the quizzes
         // alone give 290 / 4 = 72.5.
         b.SetExcused(1, 1, 4, true);
         b.SetExcused(1, 1, 5, true);
       },
       (80 + 2 * 60 + 90) / 4.0, (100 + 2 * 90 + 70) / 4.0, (80 + 100 + 85) / 3.0},
      {"drop lowest 1 with a tie: the higher grade number goes",
       [&](Gradebook& b) {
         b.SetCategory(1, {"Quizzes", 40, 1, quizzes.numbers});
         // Which of the tied 60s goes matters because grade 2 weighs double: dropping grade 3
         // leaves 200 / 3, while dropping grade 2 would leave 140 / 2 = 70.
         b.SetGrade(1, 1, 3, "60");  // 1: 80, 2: 60 (weight 2), 3: 60
         b.SetCategory(2, tests);
       },
       (40 * (80 + 2 * 60) / 3.0 + 40 * (70 + 100) / 2.0) / 80, (40 * (100 + 2 * 90) / 3.0) / 40,
       (80 + 100 + 85) / 3.0},
      {"drop lowest beyond the grades there are: one stays",
       [&](Gradebook& b) {
         // Dropping 9 of three grades keeps the best one, 90 in row 1 and 100 in row 2, so a
         // category with grades is never emptied by dropping.
         b.SetCategory(1, {"Quizzes", 40, 9, quizzes.numbers});
       },
       90, 100, (80 + 100 + 85) / 3.0},
      {"a withdrawn student keeps an average but leaves the class's",
       [](Gradebook& b) { b.SetWithdrawn(2, true); }, (80 + 2 * 60 + 90 + 70 + 100 + 50 + 0) / 8.0,
       (100 + 2 * 90 + 70) / 4.0, (80 + 85) / 2.0},
      {"a removed student's row is taken by the next", [](Gradebook& b) { b.RemoveStudent(1); },
       (100 + 2 * 90 + 70) / 4.0, 85, (100 + 85) / 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gradebook book;
    EditColumn(book, 2, [](GradeColumn& column) { column.weight = 2; });
    const char* cells[][7] = {{"80", "60", "90", "70", "100", "50", "0"},
                              {"100", "90", "70", "", "", "", ""},
                              {"85", "", "", "", "", "", ""}};
    for (int row = 1; row <= 3; ++row) {
      book.SetLastName(row, "S" + std::to_string(row));
      for (int column = 1; column <= 7; ++column)
        book.SetGrade(1, row, column, cells[row - 1][column - 1]);
    }
    // Runs after the cells are filled, because excusing has to empty a filled cell and removing
    // has to move filled rows.
    c.setUp(book);
    RecomputeAllFigures(book);
    // In the case that removes student 1, rows 1 and 2 are the former rows 2 and 3, hence 87.5 and
    // 85.
    EXPECT_NEAR(book.studentAverage[1], c.row1, 1e-4);
    EXPECT_NEAR(book.studentAverage[2], c.row2, 1e-4);
    EXPECT_NEAR(book.classAverage[1], c.classAverage1, 1e-4);
  }
}

TEST(TermAverageTest, DroppedGradesAreTheLowestWithTiesToTheHigherNumber) {
  Gradebook book;
  // Grades 1, 9, 17 (one column, three pages) and 2: 70, 60, 60, 60.
  book.SetGrade(1, 1, 1, "70");
  book.SetGrade(2, 1, 1, "60");
  book.SetGrade(3, 1, 1, "60");
  book.SetGrade(1, 1, 2, "60");
  book.SetGrade(1, 1, 3, "I");  // grade 3 counts as 0, outside the category
  // Dropping belongs to a category, so nothing goes while none is set.
  EXPECT_TRUE(DroppedGrades(book, 1).none());
  GradeNumberSet numbers;
  for (int n : {1, 2, 9, 17}) numbers[n] = true;
  book.SetCategory(4, {"", 100, 2, numbers});
  const GradeNumberSet dropped = DroppedGrades(book, 1);
  EXPECT_EQ(GradeNumberListText(dropped), "9,17");
  UpdateStudentAverage(book, 1);
  EXPECT_FLOAT_EQ(book.studentAverage[1], 65);
  EXPECT_TRUE(HasAverage(book, 1));
  EXPECT_FALSE(HasAverage(book, 2));
}

TEST(PercentFromPointsTest, FloorsTheExactQuotient) {
  const struct {
    std::string points, possible, result;
  } cases[] = {
      {"45", "50", "90"},
      {"7", "9", "77"},
      {"350", "400", "87"},
      {"", "50", ""},
      {"I", "50", "0"},
      {"9999", "1", "999900"},  // 4-digit points beyond the possible
      {"20", "3", "666"},
      {"39", "40", "97"},
      {"17.5", "20", "87"},  // the points as typed, not 18
      {"2.5", "10", "25"},
      {"3.5", "10", "35"},
      {".29", "1", "29"},  // exact: 100 x .29 is no 28.99...
      {"0.07", "1", "7"},
      {"1.005", "1", "100"},
      {"-2.5", "1", "-250"},
      {"-0.5", "3", "-17"},
      {"19.5", "19.5", "97"},  // the points possible whole: 20
      {"12.5E1", "250", "50"},
      {"1.5E-30", "1", "0"},
      {"123456789012345678.5", "1", "100000000000000000"},  // clamped like whole points
      {"10", "0", ""},
      {"10", "", ""},
      {"10", "0.4", ""},
      {"-1", "3", "-34"},
      {"1E30", "1", "100000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentFromPoints(c.points, c.possible), c.result) << c.points << "/" << c.possible;
  }
}

// The text is rounded before the bands apply: 59.4 becomes 59, an F, and 59.5 becomes 60, a D.
// -0.4 rounds to 0 and is an F, whereas -5 stays below 0 and has no letter. Text that is not a
// number counts as F, and one too large for a double is an A.
TEST(LetterForGradeTest, RoundsThenBands) {
  const struct {
    std::string text, letter;
  } cases[] = {
      {"95", "A"}, {"89.5", "A"}, {"88.5", "B"}, {"59.4", "F"}, {"59.5", "D"},  {"I", "I"},
      {"", ""},    {"-5", ""},    {"250", "A"},  {"0", "F"},    {"x", "F"},     {"69.5", "C"},
      {"60", "D"}, {"79", "C"},   {"80", "B"},   {"-0.4", "F"}, {"1E400", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(LetterForGrade(c.text), c.letter) << c.text;
}

// Unlike LetterForGrade this floors, so 89.9 is a B. Blank is for exactly 0: 0.5 shows as 0. The
// percentage has three characters, and a value that does not fit becomes asterisks: -99.5 floors
// to -100, which needs four.
TEST(AverageTextTest, FloorsThenFormats) {
  const struct {
    float average;
    int display;
    std::string text;
  } cases[] = {
      {89.9f, kDisplayLetter, " B"},
      {59.99f, kDisplayLetter, " F"},
      {0, kDisplayLetter, ""},
      {0, kDisplayPercentage, ""},
      {0.5f, kDisplayLetter, " F"},
      {0.5f, kDisplayPercentage, "  0"},
      {89.6f, kDisplayLetter, " B"},
      {200.5f, kDisplayLetter, " A"},
      {250, kDisplayLetter, " A"},
      {-3, kDisplayLetter, ""},
      {87, kDisplayPercentage, " 87"},
      {100, kDisplayPercentage, "100"},
      {5.7f, kDisplayPercentage, "  5"},
      {999.9f, kDisplayPercentage, "999"},
      {1000, kDisplayPercentage, "***"},
      {-0.5f, kDisplayPercentage, " -1"},
      {-99, kDisplayPercentage, "-99"},
      {-99.5f, kDisplayPercentage, "***"},
      {std::numeric_limits<float>::infinity(), kDisplayPercentage, "***"},
      {std::numeric_limits<float>::infinity(), kDisplayLetter, " A"},
      {std::numeric_limits<float>::quiet_NaN(), kDisplayPercentage, "***"},
      {std::numeric_limits<float>::quiet_NaN(), kDisplayLetter, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AverageText(c.average, c.display), c.text) << c.average << " " << c.display;
  }
}

// Every value the percentage form shows (floors -99 to 999), whole and in
// between, gives the bytes of printf's "%3d" of its floor.
TEST(AverageTextTest, PercentageFormIsPrintfsOverTheWholeRange) {
  // Counting whole tenths keeps the steps exact, where adding 0.1 each time would pile up rounding
  // errors.
  for (int tenths = -990; tenths < 10000; ++tenths) {
    const float average = static_cast<float>(tenths) / 10;
    // An average of 0 is shown blank, where printf would give a 0.
    if (average == 0) continue;
    char expected[8];
    // The floor must come before the cast, which cuts towards zero: -0.5 has to become -1, not 0.
    std::snprintf(expected, sizeof expected, "%3d",
                  static_cast<int>(std::floor(static_cast<double>(average))));
    ASSERT_EQ(AverageText(average, kDisplayPercentage), expected) << average;
  }
}

}  // namespace
}  // namespace mkt
