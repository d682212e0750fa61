#include "app/cell_entry.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "codepage/letters.h"
#include "model/grade_computation.h"
#include "model/letter_grades.h"
#include "numbers/number_text.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

// A grade: digits, one decimal point, or I.
Field GradeField() {
  return {.maxLength = kCellWidth, .range = kDigitRange, .rules = kGradeRules};
}

// The field under the cursor; field gives its length and what it takes.
bool EditAtCursor(Program& program, std::string& text, Key key, Field field) {
  field.column = program.view.grid.cursorColumn;
  field.row = program.view.grid.cursorRow;
  return StartFieldEdit(program.screen.console, program.screen.colors, field, text, key);
}

// Letters typed in a Letter Grade column are stored as fixed percentages.
void ApplyLetterRule(Program& program, std::string& cell, const std::string& old,
                     std::string typed) {
  if (typed == old) {
    cell = old;
    return;
  }
  typed = UpperAscii(typed);
  if (typed.empty() || typed == kIncomplete || typed == kExcusedEntry) {
    cell = typed;
    return;
  }
  for (const LetterGrade& grade : kLetterGrades) {
    if (typed == grade.letter) {
      cell = grade.stored;
      return;
    }
  }
  cell = old;
  ShowProblem(program.screen.console, program.screen.colors, problem::kInvalidGrade);
}

// A grade or points text as it is stored: a trailing point goes ("5." is 5),
// a lone X in either case is the excused mark; a text with no digit but "I",
// or an X with more beside it, is no grade at all and is refused.
std::optional<std::string> StoredNumberText(std::string text) {
  if (UpperAscii(text) == kExcusedEntry) return std::string(kExcusedEntry);
  if (text.find_first_of("Xx") != std::string::npos) return std::nullopt;
  if (!text.empty() && text != "I" &&
      std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A grade number and the student row of a cell.
struct GradePlace {
  int number;
  int row;
};

// What the status line holds after its leading blank (ui/problem_box.h).
constexpr std::size_t kStatusNoteWidth = 38;

// What the status line says of a grade that looks wrong (over 100 percent,
// or more points than the column has); empty for any other. Nothing is
// refused: extra credit is real.
std::string OverFullNote(const Gradebook& book, const GradePlace& place, const std::string& cell,
                         const std::string& points) {
  const GradeColumn& column = book.Column(place.number);
  std::string over;
  if (column.scoreType == kPercentageCorrect && CellValue(cell) > 100) {
    over = cell + "% is over 100%";
  } else if (column.scoreType == kPointsCorrect && !points.empty() &&
             !column.pointsPossible.empty() &&
             CellValue(points) > CellValue(column.pointsPossible)) {
    over = points + " is over " + column.pointsPossible + " points";
  }
  if (over.empty()) return "";
  std::string name = book.LastName(place.row);
  if (name.empty()) name = "row " + std::to_string(place.row);
  const std::string head = "g" + std::to_string(place.number) + " of ";
  // The status line holds 38 characters: the name gives way first.
  const std::size_t room =
      kStatusNoteWidth - std::min(kStatusNoteWidth, head.size() + 2 + over.size());
  return head + name.substr(0, room) + ": " + over;
}

// A grade cell's texts as the entry reads and leaves them; an excused cell
// is the grade kExcusedEntry with no points.
struct CellTexts {
  std::string grade;
  std::string points;
};

// What the teacher typed into the cell at the cursor, by the column's score
// type; a refused entry leaves the cell as it was.
CellTexts TypedCell(Program& program, Key key, const GradeColumn& column, CellTexts held) {
  std::string& cell = held.grade;
  std::string& points = held.points;
  if (column.scoreType == kPointsCorrect) {
    // A grade typed before the column took points is no empty field: it is
    // only replaced after the question.
    const bool gradeWithoutPoints = points.empty() && !cell.empty();
    std::string text = gradeWithoutPoints ? cell : points;
    const bool edited = EditAtCursor(program, text, key, GradeField());
    if (edited || !gradeWithoutPoints) {
      if (const auto stored = StoredNumberText(text)) {
        const bool excused = *stored == kExcusedEntry;
        points = excused ? "" : *stored;
        cell = excused ? *stored : PercentFromPoints(points, column.pointsPossible);
      } else {
        key::BeepUnused(program.screen.console);  // the cell keeps what it held
      }
    }
  } else if (column.scoreType == kLetterGrade) {
    const std::string old = cell;
    std::string typed = old;
    EditAtCursor(program, typed, key, {.maxLength = 1});
    ApplyLetterRule(program, cell, old, typed);
  } else {
    std::string text = cell;
    EditAtCursor(program, text, key, GradeField());
    if (const auto stored = StoredNumberText(text)) {
      cell = *stored;
    } else {
      key::BeepUnused(program.screen.console);  // the cell keeps what it held
    }
  }
  return held;
}

void EnterGrade(Program& program, Key key) {
  Gradebook& book = program.openClass.book;
  GridPosition& grid = program.view.grid;
  const int s = grid.StudentRow();
  const int c = grid.gradeColumn;
  const int p = grid.page;
  const GradeColumn& column = book.Column(GradeNumber(p, c));
  const CellTexts held = book.Excused(p, s, c)
                             ? CellTexts{std::string(kExcusedEntry), ""}
                             : CellTexts{book.Grade(p, s, c), book.Points(p, s, c)};
  const auto [cell, points] = TypedCell(program, key, column, held);

  const bool excused = cell == kExcusedEntry;
  if (excused) {
    book.SetExcused(p, s, c, true);  // which empties the grade and the points
  } else {
    book.SetExcused(p, s, c, false);
    book.SetGrade(p, s, c, cell);
    book.SetPoints(p, s, c, points);
  }
  book.SetPageFlag(p, 1);
  const std::string note = excused ? "" : OverFullNote(book, {GradeNumber(p, c), s}, cell, points);
  // The deviation reads the class average, so it comes after it.
  UpdateClassAverage(book, p, c);
  UpdateStudentAverage(book, s);
  if (column.statisticsOn == 1) UpdateStdDeviation(book, p, c);
  program.view.redrawCode = kRedrawStatistics;
  Redraw(program);
  UnhighlightCursorCell(program);
  program.view.redrawCode = MoveDown(program.screen.console, program.view.grid);
  HighlightCursorCell(program);
  Redraw(program);
  if (!note.empty()) {
    // Until the next key, as a step undone is told.
    ShowStatus(program.screen.console, note);
    SelectNormal(program);
    program.view.statusNoted = true;
  }
}

}  // namespace

void EnterCell(Program& program, Key typedKey) {
  GridPosition& grid = program.view.grid;
  Gradebook& book = program.openClass.book;
  const int s = grid.StudentRow();
  if (grid.OnLastName()) {
    std::string text = book.LastName(s);
    EditAtCursor(program, text, typedKey, {.maxLength = kNameWidth, .rules = kLastNameRules});
    book.SetLastName(s, text);
    UnhighlightCursorCell(program);
    program.view.redrawCode = MoveRight(program.screen.console, program.view.grid);
    HighlightCursorCell(program);
    ShowColumnInfo(program, grid.page, grid.gradeColumn);
    program.openClass.rosterChanged = true;
  } else if (grid.OnFirstName()) {
    std::string text = book.FirstName(s);
    EditAtCursor(program, text, typedKey, {.maxLength = kNameWidth, .rules = kTextRules});
    book.SetFirstName(s, text);
    UnhighlightCursorCell(program);
    MoveLeft(program.screen.console, program.view.grid);
    program.view.redrawCode = MoveDown(program.screen.console, program.view.grid);
    HighlightCursorCell(program);
    program.openClass.rosterChanged = true;
  } else {
    EnterGrade(program, typedKey);
  }
}

}  // namespace mkt
