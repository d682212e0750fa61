/*
 * Draws the main screen from a prepared class and reads characters and colours back from the
 * headless console. Some tests go through the main loop, while others call the drawing functions
 * directly with a page and a top row. Screen coordinates start at 1 and text ranges include both
 * ends. An attribute byte holds the background in its high four bits and the foreground in the low
 * four, so 0x17 is 7 on 1 and 0x70 is 0 on 7.
 */
#include "app/main_screen.h"

#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"

namespace mkt {
namespace {

using MainScreenTest = testing::ProgramTest;

// With no keys queued, the main loop draws the screen and comes to its first wait, which leaves
// the opening picture to be read.
TEST_F(MainScreenTest, EmptyClassInColor) {
  UseColor();
  RunMainLoop();
  EXPECT_EQ(console.Row(1),
            " File Menu-F1    Print Menu-F2    Options Menu-F3    Calender-F4    Quit-F5     ");
  EXPECT_EQ(Attr(1, 1), 0x4F);
  EXPECT_EQ(Attr(1, 80), 0x4F);
  EXPECT_EQ(console.Row(2),
            "┌─────────┬─────────────────────────────────────────────┬──────────────────────┐");
  EXPECT_EQ(console.Row(3),
            "│Page:  1 │                            Class Ave:       │Std Deviation:        │");
  EXPECT_EQ(Attr(3, 2), 0x17);
  EXPECT_EQ(console.Row(4),
            "    ┌──Lastname───┐┌──Firstname──┐Ave  g1   g2   g3   g4   g5   g6   g7   g8  → ");
  EXPECT_EQ(Attr(4, 1), 0x70);
  EXPECT_EQ(Attr(4, 80), 0x70);
  // A student without data shows the row number and blanks; the missing average does not appear as
  // 0.
  EXPECT_EQ(console.Row(5), " 1 " + std::string(77, ' '));
  EXPECT_EQ(Attr(5, 1), 0x70);
  EXPECT_EQ(Attr(5, 4), 0x17);
  EXPECT_EQ(Attr(5, 5), 0x70);  // the highlight on the last name of row 1
  EXPECT_EQ(Attr(5, 19), 0x70);
  // Column 20 begins the first name, so the highlight covers exactly the 15 columns 5 to 19.
  EXPECT_EQ(Attr(5, 20), 0x17);
  EXPECT_EQ(console.Row(24), "20 " + std::string(77, ' '));
  EXPECT_EQ(console.Row(25), " File: <new file> " + std::string(62, ' '));
  EXPECT_EQ(Attr(25, 1), 0x70);
  EXPECT_EQ(Attr(25, 80), 0x70);
  EXPECT_FALSE(console.CursorVisible());
}

// The first heading of page p is g((p - 1) * 8 + 1), so page 6 runs from g41 to g48. An arrow
// appears on a side only where there is a further page: page 1 has the right one, page 6 the left
// one, page 3 both.
TEST_F(MainScreenTest, PageHeadersAndRowNumbers) {
  UseMonochrome();
  struct Case {
    int page;
    std::string headings;  // columns 40 to 80
  } cases[] = {
      {6, "g41  g42  g43  g44  g45  g46  g47  g48 ← "},
      {3, "g17  g18  g19  g20  g21  g22  g23  g24 ←→"},
      {1, "g1   g2   g3   g4   g5   g6   g7   g8  → "},
  };
  // The cases share one console, so the short labels of page 1 must also wipe out the longer ones
  // of page 3.
  for (const Case& c : cases) {
    DrawMainScreen(program, c.page, "", 20);
    EXPECT_EQ(Text(4, 40, 80), c.headings);
    EXPECT_EQ(Text(3, 8, 10), " " + std::to_string(c.page) + " ");
    EXPECT_EQ(Text(5, 1, 3), "21 ");
    EXPECT_EQ(Text(24, 1, 3), "40 ");
  }
}

TEST_F(MainScreenTest, AverageColumnInBothDisplays) {
  UseMonochrome();
  program.openClass.book.studentAverage[1] = 89.7f;
  program.openClass.book.studentAverage[2] = 0;
  program.openClass.book.studentAverage[3] = 100;
  program.openClass.book.studentAverage[4] = 5.5f;
  program.openClass.book.SetGrade(1, 1, 1, "95");
  program.openClass.book.SetGrade(1, 2, 1, "I");
  struct Case {
    int display;
    std::string averages[4];
    std::string cells[2];
  } cases[] = {{kDisplayPercentage, {" 89", "    ", "100", "  5"}, {"95", "I"}},
               {kDisplayLetter, {" B", "    ", " A", " F"}, {"A", "I"}}};
  for (const Case& c : cases) {
    program.openClass.book.SetGradeDisplay(static_cast<std::int16_t>(c.display));
    DrawMainScreen(program, 1, "", 0);
    DrawGrid(program, 1, 0);
    for (int i = 0; i < 4; ++i) {
      // The end column follows from the length of the expected text: " 89" reads columns 35 to 37,
      // the four blanks 35 to 38.
      EXPECT_EQ(Text(5 + i, 35, 35 + static_cast<int>(c.averages[i].size()) - 1), c.averages[i]);
    }
    EXPECT_EQ(Text(5, 40, 41).substr(0, c.cells[0].size()), c.cells[0]);
    EXPECT_EQ(Text(6, 40, 40), c.cells[1]);
  }
}

// Screen column 55 on row 7 is the fourth grade column of student 3 when the top row is 0. The
// column passed in decides which of the texts is drawn: 55 takes the grade, 5 the last name.
TEST_F(MainScreenTest, HighlightInBothDisplayTypes) {
  program.openClass.book.SetLastName(3, "Smith");
  program.openClass.book.SetGrade(2, 3, 4, "85");
  for (bool color : {true, false}) {
    color ? UseColor() : UseMonochrome();
    const int normal = color ? 0x17 : 0x07;
    DrawMainScreen(program, 2, "", 0);
    HighlightCell(program, {55, 7, 4, "Smith", "", "85"});
    // The text is padded to the full four columns of the cell, so the highlight has no gap after a
    // short grade.
    EXPECT_EQ(Text(7, 55, 58), "85  ");
    EXPECT_EQ(Attr(7, 55), 0x70);
    EXPECT_EQ(Attr(7, 58), 0x70);
    UnhighlightCell(program, {55, 7, 4, "Smith", "", "85"});
    EXPECT_EQ(Attr(7, 55), normal);
    HighlightCell(program, {5, 7, 4, "Smith", "", "85"});
    EXPECT_EQ(Text(7, 5, 19), "Smith          ");
    EXPECT_EQ(Attr(7, 19), 0x70);
    program.openClass.book.SetGradeDisplay(kDisplayLetter);
    HighlightCell(program, {55, 7, 4, "Smith", "", "85"});
    EXPECT_EQ(Text(7, 55, 58), "B   ");
    // The second pass of the loop expects 85 again, so the percentage display has to be put back.
    program.openClass.book.SetGradeDisplay(kDisplayPercentage);
  }
}

// An excused cell shows EX and a withdrawn student's average W, in either
// display, in the normal colours and under the cursor.
TEST_F(MainScreenTest, ExcusedCellsAndWithdrawnStudents) {
  Gradebook& book = program.openClass.book;
  book.SetLastName(1, "Adams");
  book.SetLastName(2, "Baker");
  book.SetGrade(1, 1, 1, "85");
  book.SetExcused(1, 1, 2, true);
  book.SetGrade(1, 2, 1, "95");
  book.SetWithdrawn(2, true);
  RecomputeAllFigures(book);
  for (bool color : {true, false}) {
    color ? UseColor() : UseMonochrome();
    const int normal = color ? 0x17 : 0x07;
    for (auto display : {kDisplayPercentage, kDisplayLetter}) {
      SCOPED_TRACE(std::string(color ? "colour" : "monochrome") + " display " +
                   std::to_string(display));
      book.SetGradeDisplay(display);
      DrawMainScreen(program, 1, "", 0);
      DrawGrid(program, 1, 0);
      const bool letters = display == kDisplayLetter;
      // Columns 35 to 38 hold the average, 40 to 43 g1 and 45 to 48 g2. The excused g2 leaves the
      // average at the 85 of g1.
      EXPECT_EQ(Text(5, 35, 48), letters ? " B   B    EX  " : " 85  85   EX  ");
      EXPECT_EQ(Text(6, 35, 48), letters ? " W   A        " : " W   95       ");
      EXPECT_EQ(Attr(5, 45), normal);
      EXPECT_EQ(Attr(6, 36), normal);
      // Puts the cursor on g2 of student 1, at screen row 5.
      program.view.grid = {1, 0, 5, GradeScreenColumn(2), 2};
      HighlightCursorCell(program);
      EXPECT_EQ(Text(5, 45, 48), "EX  ");
      EXPECT_EQ(Attr(5, 45), 0x70);
      // The page is drawn again from the class as it is.
      book.SetExcused(1, 1, 2, false);
      UnhighlightCursorCell(program);
      EXPECT_EQ(Text(5, 45, 48), "    ");
      // Restores the excuse for the next display and colour pass.
      book.SetExcused(1, 1, 2, true);
    }
  }
}

TEST_F(MainScreenTest, ColumnInfoAndStatistics) {
  UseColor();
  DrawMainScreen(program, 1, "", 0);
  ShowColumnInfo(program, 1, 0);
  // The description field is 20 columns wide: <None> takes 6 and 14 blanks fill the rest. Grade
  // column 0 stands for a cursor on the names, so no score type follows.
  EXPECT_EQ(Text(25, 40, 80), "│ Test/Assignmt: <None>" + std::string(14, ' ') + "│   ");
  EditColumn(program.openClass.book, 17,
             [&](GradeColumn& column) { column.description = std::string(20, 'D'); });
  EditColumn(program.openClass.book, 17,
             [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
  ShowColumnInfo(program, 3, 1);
  EXPECT_EQ(Text(25, 40, 80), "│ Test/Assignmt: " + std::string(20, 'D') + "│P+ ");

  program.openClass.book.classAverage[1] = 85.25f;
  program.openClass.book.stdDeviation[1] = 0;
  program.view.grid.gradeColumn = 1;
  program.view.redrawCode = kRedrawStatistics;
  Redraw(program);
  // 85.25 is exact in binary, so 85.3 means that a tie rounds up.
  EXPECT_EQ(Text(3, 40, 57), "Class Ave: 85.3  │");
  EXPECT_EQ(Text(3, 58, 80), "Std Deviation:   0.0  │");
  // Redraw clears its request once it is served.
  EXPECT_EQ(program.view.redrawCode, kRedrawNothing);
}

}  // namespace
}  // namespace mkt
