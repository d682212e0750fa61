/*
 * Paints the main screen by fixed row and column: function bar, statistics line, heading, names,
 * grades, averages and status bar. Callers change the grid position or the open class, leave a
 * redraw code in the view, and Redraw turns that code into the matching partial drawing. One code
 * is held at a time, so a caller that needs two kinds of redraw runs Redraw between them. The
 * figures shown are read as stored in the gradebook, so they must be recomputed before the
 * drawing. The cursor cell is painted separately, in reverse colours over the normal ones.
 */
#include "app/main_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "model/score_types.h"
#include "numbers/number_text.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

constexpr char kFunctionBar[] =
    "File Menu-F1    Print Menu-F2    Options Menu-F3    Calender-F4    Quit-F5";

void Write(Program& program, int row, int column, std::string_view text, ColorPair pair) {
  WriteAt(program.screen.console, row, column, text, pair);
}

// Screen row of the i-th student row shown, 1..20.
int ScreenRow(int i) {
  return kFirstGridRow - 1 + i;
}

// For rows up to 99 this is three characters, filling columns 1 to 3: row 7 gives " 7 " and row 12
// gives "12 ".
std::string RowNumberText(int row) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d ", row);
  return text;
}

std::string PageNumberText(int page) {
  return " " + std::to_string(page) + " ";
}

// The stored text stays as it is and only its shown form follows the class's grade display, so
// changing that display calls for a redraw of the grid.
std::string GradeText(const Program& program, std::string_view cell, bool excused) {
  return ShownGrade(std::string(cell), excused, program.openClass.book.GradeDisplay());
}

// Blanks the whole field before writing, so a shorter text leaves no tail of a longer one. The
// cursor column only picks the kind of cell; a grade's screen position comes from gradeColumn, so
// the two must agree.
void PaintCell(Program& program, const ShownCell& cell, ColorPair pair) {
  const int row = cell.cursorRow;
  if (cell.cursorColumn < kFirstNameColumn) {
    Write(program, row, kLastNameColumn, Blanks(kNameWidth), pair);
    Write(program, row, kLastNameColumn, cell.lastName, pair);
  } else if (cell.cursorColumn < kFirstGradeScreenColumn) {
    Write(program, row, kFirstNameColumn, Blanks(kNameWidth), pair);
    Write(program, row, kFirstNameColumn, cell.firstName, pair);
  } else {
    const int column = GradeScreenColumn(cell.gradeColumn);
    Write(program, row, column, Blanks(kCellWidth), pair);
    Write(program, row, column, GradeText(program, cell.cellText, cell.excused), pair);
  }
  // The pair stays selected after the call, so a highlight leaves reverse colours in force until
  // SelectNormal, with which Redraw begins.
  program.screen.console.SetColors(pair.foreground, pair.background);
}

}  // namespace

void SelectNormal(Program& program) {
  const ColorPair& normal = program.screen.colors.normal;
  program.screen.console.SetColors(normal.foreground, normal.background);
}

// Draws the frame and the row numbers but no names, grades or averages; those come from a Redraw
// with a grid code pending. topRow is the number of student rows scrolled off, so 0 puts student 1
// on the first line.
void DrawMainScreen(Program& program, int page, const std::string& fileName, int topRow) {
  const ColorScheme& colors = program.screen.colors;
  program.screen.console.ClearScreen();
  Write(program, 1, 1, std::string(80, ' '), colors.bar);
  Write(program, 1, 2, kFunctionBar, colors.bar);
  for (int column : {1, 11, 57, 80})
    Write(program, 3, column, std::string(1, kBoxVertical), colors.normal);
  // The tees must meet the verticals of row 3: corner at 1, nine lines to 10, tee at 11, 45 lines
  // to 56, tee at 57, 22 lines to 79, corner at 80.
  std::string border = std::string(1, kBoxTopLeft) + std::string(9, kBoxHorizontal) + kBoxTeeDown +
                       std::string(45, kBoxHorizontal) + kBoxTeeDown +
                       std::string(22, kBoxHorizontal) + kBoxTopRight;
  Write(program, 2, 1, border, colors.normal);
  Write(program, 3, 2, "Page: ", colors.normal);
  Write(program, 3, 8, PageNumberText(page), colors.normal);
  Write(program, 3, 40, "Class Ave: ", colors.normal);
  Write(program, 3, 58, "Std Deviation: ", colors.normal);

  // The literal is split before "Firstname" because F is a hex digit and would otherwise be read
  // as part of the \xC4 escape.
  std::string heading = std::string("    ") + kBoxTopLeft + "\xC4\xC4Lastname\xC4\xC4\xC4" +
                        kBoxTopRight + kBoxTopLeft + "\xC4\xC4" + "Firstname\xC4\xC4" +
                        kBoxTopRight + "Ave";
  heading.resize(79, ' ');
  Write(program, 4, 1, heading, kReverse);
  // Column 80 is blanked before the arrows go on, so pages 2 to 5 keep both.
  Write(program, 4, 80, " ", kReverse);
  DrawPageHeader(program, page);

  Write(program, 25, 1, std::string(80, ' '), kReverse);
  ShowStatus(program.screen.console, FileStatusText(fileName, "File: <new file> "));
  for (int i = 1; i <= kGridRows; ++i) {
    Write(program, ScreenRow(i), 1, RowNumberText(topRow + i), kReverse);
  }
  SelectNormal(program);
}

void DrawPageHeader(Program& program, int page) {
  const ColorPair& normal = program.screen.colors.normal;
  Write(program, 3, 8, PageNumberText(page), normal);
  // Clears columns 40 to 78 first, since labels differ in length and "g9" written over "g10" would
  // leave the 0 standing.
  Write(program, 4, 40, std::string(39, ' '), kReverse);
  for (int c = 1; c <= kColumns; ++c) {
    Write(program, 4, GradeScreenColumn(c), "g" + std::to_string(GradeNumber(page, c)), kReverse);
  }
  // Both arrow columns are cleared because the first and last pages write a single arrow, at 79,
  // where the others fill 79 and 80.
  Write(program, 4, 79, "  ", kReverse);
  std::string arrows;
  if (page == 1) {
    arrows = std::string(1, kArrowRight);
  } else if (page == kPages) {
    arrows = std::string(1, kArrowLeft);
  } else {
    arrows = std::string(1, kArrowLeft) + kArrowRight;
  }
  Write(program, 4, 79, arrows, kReverse);
  SelectNormal(program);
}

void DrawNames(Program& program, int topRow) {
  const ColorPair& normal = program.screen.colors.normal;
  const Gradebook& book = program.openClass.book;
  for (int i = 1; i <= kGridRows; ++i) {
    const int r = ScreenRow(i);
    const int s = topRow + i;
    Write(program, r, 1, "   ", normal);
    Write(program, r, 1, RowNumberText(s), kReverse);
    Write(program, r, kLastNameColumn, std::string(kNameWidth, ' '), normal);
    Write(program, r, kFirstNameColumn, std::string(kNameWidth, ' '), normal);
    // A row not in use keeps its number but shows blank names.
    if (book.RowInUse(s)) {
      Write(program, r, kLastNameColumn, book.LastName(s), normal);
      Write(program, r, kFirstNameColumn, book.FirstName(s), normal);
    }
  }
}

void DrawGrid(Program& program, int page, int topRow) {
  DrawAverageColumn(program, topRow);
  const ColorPair& normal = program.screen.colors.normal;
  const Gradebook& book = program.openClass.book;
  for (int i = 1; i <= kGridRows; ++i) {
    const int r = ScreenRow(i);
    const int s = topRow + i;
    Write(program, r, kFirstGradeScreenColumn - 1, Blanks(40), normal);
    for (int c = 1; c <= kColumns; ++c) {
      Write(program, r, GradeScreenColumn(c),
            GradeText(program, book.Grade(page, s, c), book.Excused(page, s, c)), normal);
    }
  }
}

void DrawAverageColumn(Program& program, int topRow) {
  SelectNormal(program);
  const ColorPair& normal = program.screen.colors.normal;
  const Gradebook& book = program.openClass.book;
  for (int i = 1; i <= kGridRows; ++i) {
    const int s = topRow + i;
    // Every move across the grid draws the column: a field is made only when
    // what it shows changed, and the cells that already show it are left alone.
    AverageField& field = program.view.averageFields[s];
    const float average = book.studentAverage[s];
    // The display mode and the withdrawn mark are compared too, since either changes the text
    // while the average stays equal.
    if (field.gradeDisplay != book.GradeDisplay() || field.withdrawn != book.Withdrawn(s) ||
        !(field.average == average)) {
      // The text starts as blanks because the copy below writes only as many characters as it has.
      field = {average, book.Withdrawn(s), book.GradeDisplay(), {' ', ' ', ' ', ' '}};
      const std::string text = field.withdrawn ? " " + std::string(kWithdrawnText)
                                               : AverageText(average, field.gradeDisplay);
      // Copies at most the field's size and adds no terminator, which is why the write below
      // passes the length explicitly.
      text.copy(field.text.data(), field.text.size());
    }
    Write(program, ScreenRow(i), kAverageColumn,
          std::string_view(field.text.data(), field.text.size()), normal);
  }
}

// A gradeColumn of 0 means no grade column has been entered yet; entry 0 of the columns is then
// read instead of asking GradeNumber.
void ShowColumnInfo(Program& program, int page, int gradeColumn) {
  const int n = gradeColumn == 0 ? 0 : GradeNumber(page, gradeColumn);
  const GradeColumn& column = program.openClass.book.Column(n);
  Write(program, 25, 40, Blanks(40), kReverse);
  constexpr std::string_view kLabel = "\xB3 Test/Assignmt: ";
  Write(program, 25, 40, kLabel, kReverse);
  // The label is 17 characters long, so the description starts at column 57 and has 20 columns
  // before the bar at 77.
  Write(program, 25, 40 + static_cast<int>(kLabel.size()),
        column.description.empty() ? std::string_view("<None>") : column.description, kReverse);
  // Written after the description, so the bar and the tag cover whatever a long one puts in
  // columns 77 to 79.
  Write(program, 25, 77, std::string_view(&kBoxVertical, 1), kReverse);
  Write(program, 25, 78, "  ", kReverse);
  Write(program, 25, 78, std::string(ScoreTypeOf(column.scoreType).screenTag), kReverse);
  SelectNormal(program);
}

void HighlightCell(Program& program, const ShownCell& cell) {
  PaintCell(program, cell, kReverse);
}

void UnhighlightCell(Program& program, const ShownCell& cell) {
  PaintCell(program, cell, program.screen.colors.normal);
}

namespace {

// Reads the grid position at the moment of the call, so a cell must be unhighlighted before the
// cursor moves and the new one highlighted after.
template <typename Paint>
void PaintCursorCell(Program& program, Paint paint) {
  const GridPosition& grid = program.view.grid;
  const Gradebook& book = program.openClass.book;
  const int row = grid.StudentRow();
  // The excused mark is looked up only for a real grade column; with gradeColumn 0 the test stops
  // early and the flag is false.
  paint(program, {grid.cursorColumn, grid.cursorRow, grid.gradeColumn, book.LastName(row),
                  book.FirstName(row), book.Grade(grid.page, row, grid.gradeColumn),
                  grid.gradeColumn > 0 && book.Excused(grid.page, row, grid.gradeColumn)});
}

}  // namespace

void HighlightCursorCell(Program& program) {
  PaintCursorCell(program, HighlightCell);
}

void UnhighlightCursorCell(Program& program) {
  PaintCursorCell(program, UnhighlightCell);
}

void Redraw(Program& program) {
  SelectNormal(program);
  GridPosition& grid = program.view.grid;
  switch (program.view.redrawCode) {
    case kRedrawPage:
      DrawPageHeader(program, grid.page);
      DrawGrid(program, grid.page, grid.topRow);
      // DrawGrid has just painted every shown grade in normal colours, wiping any highlight a
      // cursor move put there.
      HighlightCursorCell(program);
      break;
    case kRedrawStatistics: {
      const ColorPair& normal = program.screen.colors.normal;
      const int n = grid.gradeColumn == 0 ? 0 : GradeNumber(grid.page, grid.gradeColumn);
      // Seven blanks clear columns 50 to 56, up to the vertical at 57; the six for the deviation
      // clear 73 to 78.
      Write(program, 3, 50, Blanks(7), normal);
      Write(program, 3, 50, StatisticsText(program.openClass.book.classAverage[n]), normal);
      Write(program, 3, 73, Blanks(6), normal);
      Write(program, 3, 73, StatisticsText(program.openClass.book.stdDeviation[n]), normal);
      // A changed grade also changes its student's average, so that column is refreshed here; the
      // grade cells and their highlight are not touched.
      DrawAverageColumn(program, grid.topRow);
      break;
    }
    case kRedrawGrid:
      DrawNames(program, grid.topRow);
      DrawGrid(program, grid.page, grid.topRow);
      HighlightCursorCell(program);
      break;
    default:
      break;
  }
  // Cleared so that the next pass of the main loop does not repeat the same drawing.
  program.view.redrawCode = kRedrawNothing;
}

}  // namespace mkt
