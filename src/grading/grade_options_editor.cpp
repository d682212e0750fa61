#include "grading/grade_options_editor.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "codepage/letters.h"
#include "model/field_lengths.h"
#include "model/grade_computation.h"
#include "model/score_types.h"
#include "numbers/number_text.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace mkt {
namespace {

constexpr char kDoneLine[] = "      Press Esc when done - Changes are recorded automatically      ";

// What a key typed in a field works on: the grade number on show and the
// settings of its column as they will be stored.
struct FieldKey {
  Console& console;
  const ColorScheme& colors;
  Key key;
  int& gradeNumber;
  GradeColumn& column;
  bool Space() const { return key == Key::Character(' '); }
  bool Typed() const { return OpensField(key); }
};

bool NextGradeNumber(FieldKey& k) {
  if (k.Space()) k.gradeNumber = k.gradeNumber == kGradeNumbers ? 1 : k.gradeNumber + 1;
  return false;  // another grade number on show is no change to the class
}

bool HalveWeight(FieldKey& k) {
  if (!k.Space()) return true;
  k.column.weight /= 2;
  if (!(k.column.weight >= 0.25)) k.column.weight = 8;
  return true;
}

bool EditDescription(FieldKey& k) {
  if (k.Typed()) {
    StartFieldEdit(k.console, k.colors,
                   {.column = 25, .row = 8, .maxLength = kDescriptionLength, .rules = kTextRules},
                   k.column.description, k.key);
  }
  return true;
}

bool ToggleStatistics(FieldKey& k) {
  if (k.Space()) k.column.statisticsOn = k.column.statisticsOn == 1 ? 0 : 1;
  return true;
}

bool ChangeScoreType(FieldKey& k) {
  if (k.Space()) k.column.scoreType = NextScoreType(k.column.scoreType);
  return true;
}

bool EditPointsPossible(FieldKey& k) {
  if (!k.Typed() || k.column.scoreType != kPointsCorrect) return true;
  StartFieldEdit(k.console, k.colors,
                 {.column = 38,
                  .row = 14,
                  .maxLength = kPointsPossibleLength,
                  .range = kDigitRange,
                  .rules = kWholeNumberRules},
                 k.column.pointsPossible, k.key);
  // Only 1 to 999 are kept, leading zeros and all; 0, 000 and I go.
  // The points possible rule compares the texts by character code.
  if (!CodeOrderBefore("000", k.column.pointsPossible) ||
      CodeOrderBefore("999", k.column.pointsPossible)) {
    k.column.pointsPossible.clear();
  }
  return true;
}

// The editor's fields, top to bottom and, on a row of two, left to right: where
// the cursor sits, the help line under the window and what a key does there
// (false when it changed nothing of the class).
struct OptionsField {
  int row;
  int column;
  const char* help;
  bool (*handle)(FieldKey& k);
};
constexpr OptionsField kOptionsFields[] = {
    {6, 25, " Selects a grade number - Use the space bar to change ", NextGradeNumber},
    {6, 49, " Selects a class grade weighting - Use space bar to change ", HalveWeight},
    {8, 25, " Description of grade entry - Type in using keyboard ", EditDescription},
    {10, 34, " Turn Std. deviation ON or OFF - Use the space bar ", ToggleStatistics},
    {12, 24, " Change input score type - Use space bar to change ", ChangeScoreType},
    {14, 38, " Enter total number of problems - Use the number keys ", EditPointsPossible},
};
constexpr int kFieldCount = static_cast<int>(std::size(kOptionsFields));

// The field under the cursor; the cursor only ever stands on one.
int FieldAt(int row, int column) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (kOptionsFields[i].row == row && kOptionsFields[i].column == column) return i;
  }
  return 0;
}

// The first field of the row above or below the field's own (step -1 or 1);
// the field itself at the top or bottom.
int FieldOfNextRow(int field, int step) {
  const int row = kOptionsFields[field].row;
  for (int i = field; i >= 0 && i < kFieldCount; i += step) {
    if (kOptionsFields[i].row == row) continue;
    while (i > 0 && kOptionsFields[i - 1].row == kOptionsFields[i].row) --i;
    return i;
  }
  return field;
}

// The field beside it on its row (step -1 or 1), else the field itself.
int FieldBeside(int field, int step) {
  const int next = field + step;
  if (next < 0 || next >= kFieldCount) return field;
  return kOptionsFields[next].row == kOptionsFields[field].row ? next : field;
}

class Editor {
 public:
  Editor(OpenClass& openClass, const GridPosition& grid, ScreenContext& screen)
      : openClass_(openClass),
        console_(screen.console),
        colors_(screen.colors),
        editor_(screen.colors.editor),
        normal_(screen.colors.normal) {
    gradeNumber_ = (grid.page - 1) * kColumns + grid.gradeColumn;
    if (gradeNumber_ < 1 || gradeNumber_ > kGradeNumbers) gradeNumber_ = 1;
  }

  void Run() {
    DrawWindow(console_, {3, 5, 21, 70}, {editor_, kFrameDoubleVertical, kShadowSeeThroughRight},
               "Marktally Options");
    Write(22, 6, kDoneLine, editor_);
    Write(5, 6, std::string(68, kBoxHorizontal), editor_);
    bool redraw = true;
    bool help = true;
    for (;;) {
      if (redraw) {
        DrawFields();
        redraw = false;
      }
      if (help) {
        Write(21, 6, std::string(68, ' '), normal_);
        Write(21, 12, kOptionsFields[FieldAt(row_, column_)].help, normal_);
        help = false;
      }
      console_.MoveCursor(row_, column_, 1);
      const std::optional<Key> key = console_.PollKey();
      if (!key) {
        console_.IdleWait();
        continue;
      }
      if (!key->HasCharacter() && !OpensField(*key)) {
        if (Move(*key)) help = true;
        continue;
      }
      if (*key == key::kEsc) break;
      HandleKey(*key);
      redraw = true;
    }
    RevertPointsWithoutPossible();
  }

 private:
  const GradeColumn& Current() const { return openClass_.book.Column(gradeNumber_); }

  void Write(int row, int column, const std::string& text, ColorPair pair) {
    WriteAt(console_, row, column, text, pair);
  }

  void DrawFields() {
    const GradeColumn& column = Current();
    console_.SetColors(editor_.foreground, editor_.background);
    Write(6, 12, "Grade Number g  ", editor_);
    console_.MoveCursor(6, 26);
    console_.PrintText(std::to_string(gradeNumber_));
    Write(6, 40, "Weight:        ", editor_);
    console_.MoveCursor(6, 48);
    console_.PrintText(WeightText(column.weight));
    Write(8, 12, "Description:                              ", editor_);
    Write(8, 25, column.description, editor_);
    Write(10, 12, "Statistical Analysis:     ", editor_);
    Write(10, 34, column.statisticsOn == 1 ? "On" : "Off", editor_);
    Write(12, 12, "Score Type:                     ", editor_);
    Write(12, 24, std::string(ScoreTypeOf(column.scoreType).editorText), editor_);
    Write(14, 12, "Points Possible (1-999) :                    ", editor_);
    Write(14, 38, column.scoreType == kPointsCorrect ? column.pointsPossible : "Not Applicable",
          editor_);
    console_.SetColors(normal_.foreground, normal_.background);
  }

  bool Move(Key key) { return MoveOptionsField(key, column_, row_); }

  void HandleKey(Key key) {
    const GradeColumn before = Current();
    GradeColumn column = before;
    FieldKey typed{console_, colors_, key, gradeNumber_, column};
    if (!kOptionsFields[FieldAt(row_, column_)].handle(typed)) return;
    openClass_.book.SetColumn(gradeNumber_, column);
    if (before != column) openClass_.notSaved = true;
  }

  // A Points Correct column needs its points possible; without them it is
  // typed in as percentages again.
  void RevertPointsWithoutPossible() {
    for (int n = 1; n <= kGradeNumbers; ++n) {
      GradeColumn column = openClass_.book.Column(n);
      if (column.scoreType == kPointsCorrect && column.pointsPossible.empty()) {
        column.scoreType = kPercentageCorrect;
        openClass_.book.SetColumn(n, column);
        openClass_.notSaved = true;
      }
    }
  }

  OpenClass& openClass_;
  Console& console_;
  const ColorScheme& colors_;
  const ColorPair editor_;
  const ColorPair normal_;
  int gradeNumber_ = 1;
  int row_ = kOptionsFields[0].row;
  int column_ = kOptionsFields[0].column;
};

}  // namespace

void GradeOptionsEditor(OpenClass& openClass, const MainView& view, ScreenContext& screen) {
  Editor(openClass, view.grid, screen).Run();
  // A column whose statistics were just switched on shows its deviation at once.
  RecomputeStdDeviations(openClass.book);
}

bool MoveOptionsField(Key key, int& cursorColumn, int& cursorRow) {
  const int field = FieldAt(cursorRow, cursorColumn);
  int to = field;
  if (key == key::kUp) {
    to = FieldOfNextRow(field, -1);
  } else if (key == key::kDown) {
    to = FieldOfNextRow(field, 1);
  } else if (key == key::kLeft) {
    to = FieldBeside(field, -1);
  } else if (key == key::kRight) {
    to = FieldBeside(field, 1);
  } else {
    return false;
  }
  cursorRow = kOptionsFields[to].row;
  cursorColumn = kOptionsFields[to].column;
  return true;
}

}  // namespace mkt
