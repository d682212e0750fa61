#include "grading/grade_options_editor.h"

#include <cmath>
#include <cstdio>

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

// Field positions (row, column) of the cursor.
constexpr int kGradeNumberRow = 6, kGradeNumberColumn = 25;
constexpr int kWeightColumn = 49;
constexpr int kDescriptionRow = 8;
constexpr int kStatisticsRow = 10;
constexpr int kScoreTypeRow = 12;
constexpr int kPointsRow = 14;

constexpr char kDoneLine[] = "      Press Esc when done - Changes are recorded automatically      ";

const char* HelpText(int row, int column) {
  switch (row) {
    case kGradeNumberRow:
      return column == kGradeNumberColumn
                 ? " Selects a grade number - Use the space bar to change "
                 : " Selects a class grade weighting - Use space bar to change ";
    case kDescriptionRow:
      return " Description of grade entry - Type in using keyboard ";
    case kStatisticsRow:
      return " Turn Std. deviation ON or OFF - Use the space bar ";
    case kScoreTypeRow:
      return " Change input score type - Use space bar to change ";
    default:
      return " Enter total number of problems - Use the number keys ";
  }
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
        Write(21, 12, HelpText(row_, column_), normal_);
        help = false;
      }
      console_.MoveCursor(row_, column_, 1);
      const std::string key = console_.PollKey();
      if (key.empty()) {
        console_.IdleWait();
        continue;
      }
      if (key[0] == '\0' && !OpensField(key)) {
        if (key.size() == 2 && Move(key[1])) help = true;
        continue;
      }
      if (key[0] == key::kEsc) break;
      HandleKey(key);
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

  bool Move(char scanCode) { return MoveOptionsField(scanCode, column_, row_); }

  void HandleKey(const std::string& key) {
    const bool space = key == " ";
    const bool typed = OpensField(key);
    const GradeColumn before = Current();
    GradeColumn column = before;
    switch (row_) {
      case kGradeNumberRow:
        if (!space) break;
        if (column_ == kGradeNumberColumn) {
          gradeNumber_ = gradeNumber_ == kGradeNumbers ? 1 : gradeNumber_ + 1;
          return;  // another grade number on show is no change to the class
        }
        column.weight /= 2;
        if (!(column.weight >= 0.25)) column.weight = 8;
        break;
      case kDescriptionRow:
        if (typed) {
          StartFieldEdit(
              console_, colors_,
              {.column = 25, .row = 8, .maxLength = kDescriptionLength, .rules = kTextRules},
              column.description, key);
        }
        break;
      case kStatisticsRow:
        if (space) column.statisticsOn = column.statisticsOn == 1 ? 0 : 1;
        break;
      case kScoreTypeRow:
        if (space) {
          column.scoreType = NextScoreType(column.scoreType);
        }
        break;
      case kPointsRow:
        if (typed && column.scoreType == kPointsCorrect) {
          StartFieldEdit(console_, colors_,
                         {.column = 38,
                          .row = 14,
                          .maxLength = kPointsPossibleLength,
                          .range = kDigitRange,
                          .rules = kWholeNumberRules},
                         column.pointsPossible, key);
          // Only 1 to 999 are kept, leading zeros and all; 0, 000 and I go.
          // The points possible rule compares the texts by character code.
          if (!CodeOrderBefore("000", column.pointsPossible) ||
              CodeOrderBefore("999", column.pointsPossible)) {
            column.pointsPossible.clear();
          }
        }
        break;
      default:
        break;
    }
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
  int row_ = kGradeNumberRow;
  int column_ = kGradeNumberColumn;
};

}  // namespace

void GradeOptionsEditor(OpenClass& openClass, const MainView& view, ScreenContext& screen) {
  Editor(openClass, view.grid, screen).Run();
  // A column whose statistics were just switched on shows its deviation at once.
  RecomputeStdDeviations(openClass.book);
}

bool MoveOptionsField(char scanCode, int& cursorColumn, int& cursorRow) {
  switch (scanCode) {
    case scan::kUp:
      switch (cursorRow) {
        case kDescriptionRow:
          cursorRow = kGradeNumberRow, cursorColumn = kGradeNumberColumn;
          break;
        case kStatisticsRow:
          cursorRow = kDescriptionRow, cursorColumn = 25;
          break;
        case kScoreTypeRow:
          cursorRow = kStatisticsRow, cursorColumn = 34;
          break;
        case kPointsRow:
          cursorRow = kScoreTypeRow, cursorColumn = 24;
          break;
        default:
          break;
      }
      return true;
    case scan::kDown:
      switch (cursorRow) {
        case kGradeNumberRow:
          cursorRow = kDescriptionRow, cursorColumn = 25;
          break;
        case kDescriptionRow:
          cursorRow = kStatisticsRow, cursorColumn = 34;
          break;
        case kStatisticsRow:
          cursorRow = kScoreTypeRow, cursorColumn = 24;
          break;
        case kScoreTypeRow:
          cursorRow = kPointsRow, cursorColumn = 38;
          break;
        default:
          break;
      }
      return true;
    case scan::kLeft:
      if (cursorRow == kGradeNumberRow && cursorColumn == kWeightColumn) {
        cursorColumn = kGradeNumberColumn;
      }
      return true;
    case scan::kRight:
      if (cursorRow == kGradeNumberRow && cursorColumn == kGradeNumberColumn) {
        cursorColumn = kWeightColumn;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace mkt
