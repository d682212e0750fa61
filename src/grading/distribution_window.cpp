/*
 * Shows how the grades of one column, or the students' averages, are spread, as bars and figures
 * in a window over the main screen. GradeDistributionKey picks the column under the cursor and
 * ShowGradeDistribution runs the key loop, which steps through the columns and redraws for each.
 * DrawGradeDistribution gets the counts through DistributionFor and lays them out, or draws a
 * small window when there is nothing to count. Throughout, grade number 0 stands for the averages.
 * The class is only read, and the screen, colours and cursor found at the start are put back at
 * the end.
 */
#include "grading/distribution_window.h"

#include <algorithm>

#include "grading/grade_distribution.h"
#include "model/score_types.h"
#include "numbers/number_text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// Rows of the full window.
constexpr int kHeadingRow = kDistributionTop + 2;
constexpr int kFirstBarRow = kHeadingRow + 1;
// One row is left blank under the letter bars; the figures move up into it when there is an
// "Excused" line.
constexpr int kFirstFigureRow = kFirstBarRow + kLetterBins + 1;
constexpr int kLegendRow = kFirstBarRow + kTenPointBins + 1;
// Counted from the bottom: the frame is the last row of the window, the hint the row above it and
// the rule the row above that.
constexpr int kRuleRow = kDistributionTop + kDistributionHeight - 3;
constexpr int kHintRow = kRuleRow + 1;

// Columns: the ten-point bars on the left, the letter bars and the figures
// on the right of a dividing line.
constexpr int kInnerLeft = kDistributionLeft + 1;
constexpr int kInnerWidth = kDistributionWidth - 2;
constexpr int kTenLabelColumn = kInnerLeft + 1;
constexpr int kTenLabelWidth = 6;
constexpr int kTenCountColumn = kTenLabelColumn + kTenLabelWidth + 1;
constexpr int kCountWidth = 2;
constexpr int kTenBarColumn = kTenCountColumn + kCountWidth + 1;
constexpr int kDividerColumn = kTenBarColumn + kDistributionBarCells + 2;
constexpr int kLetterLabelColumn = kDividerColumn + 2;
constexpr int kLetterCountColumn = kLetterLabelColumn + 2;
constexpr int kLetterBarColumn = kLetterCountColumn + kCountWidth + 1;
constexpr int kFigureLabelColumn = kLetterLabelColumn;
// "Std Deviation", the longest label, has 13 characters, which leaves one blank before the value.
constexpr int kFigureValueColumn = kFigureLabelColumn + 14;
constexpr int kFigureValueWidth = 5;
constexpr int kFigureNoteColumn = kFigureValueColumn + kFigureValueWidth + 2;
// What remains up to the right frame; DrawFigure cuts a long student name to it so that the frame
// is not written over.
constexpr int kFigureNoteWidth = kInnerLeft + kInnerWidth - kFigureNoteColumn;

// Bars are measured in half blocks, two to a screen cell, which doubles how finely a count can be
// drawn.
constexpr int kHalfBlocksInBar = 2 * kDistributionBarCells;

// Begins as a string because adding two plain characters would add their codes instead of joining
// them.
const std::string kHint =
    std::string(1, kArrowLeft) + kArrowRight + " Previous/next test   Home Averages   Esc Close";

// The text-mode attribute: foreground in the low four bits, background above them. Foreground 14
// on background 1 gives 1 * 16 + 14 = 30.
int Attribute(const ColorPair& pair) {
  return pair.background * 16 + pair.foreground;
}

// A text that is too long keeps its first characters and loses the end, so that the columns to its
// right stay in place.
std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) text.resize(width);
  return std::string(width - text.size(), ' ') + text;
}

std::string Cut(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) text.resize(width);
  return text;
}

// Five half blocks give two full cells and a left half. A longer bar than the window has room for
// is cut to the full length.
std::string Bar(int halfBlocks) {
  halfBlocks = std::min(halfBlocks, kHalfBlocksInBar);
  std::string bar(halfBlocks / 2, kBlockFull);
  if (halfBlocks % 2 == 1) bar += kBlockLeftHalf;
  return bar;
}

// Reads like "g5: Essay (type)"; the description and the type are each left out when empty.
std::string TitleFor(const Gradebook& book, int gradeNumber) {
  if (gradeNumber == 0) return "Student averages";
  const GradeColumn& column = book.Column(gradeNumber);
  std::string title = "g" + std::to_string(gradeNumber);
  if (!column.description.empty()) title += ": " + column.description;
  const std::string type(ScoreTypeOf(column.scoreType).editorText);
  if (!type.empty()) title += " (" + type + ")";
  return title;
}

GradeDistribution DistributionFor(const Gradebook& book, int gradeNumber) {
  if (gradeNumber == 0) return DistributionOfAverages(book);
  // Turns the running grade number back into page and column, both counted from 1: number kColumns
  // is the last column of page 1, and kColumns + 1 is column 1 of page 2.
  return DistributionOfColumn(book, (gradeNumber - 1) / kColumns + 1,
                              (gradeNumber - 1) % kColumns + 1);
}

class Painter {
 public:
  Painter(Console& console, int attribute) : console_(console), attribute_(attribute) {}
  void Put(int row, int column, const std::string& text) const {
    PutText(console_, row, column, text, attribute_);
  }

 private:
  Console& console_;
  int attribute_;
};

// A column with nothing to count: one line in a small window.
void DrawEmpty(Console& console, const WindowStyle& style, const std::string& title,
               const GradeDistribution& d) {
  std::string line;
  if (d.averages) {
    line = "No student has a grade yet.";
  } else {
    line = "No grades in this column";
    if (d.incomplete > 0) line += ", " + std::to_string(d.incomplete) + " marked I";
    if (d.excused > 0) line += ", " + std::to_string(d.excused) + " excused";
    line += ".";
  }
  // Wide enough for the longest of the three texts, the title needing 4 more than its own length,
  // plus 4 to spare. With a short line and title the hint's 49 characters decide: 49 + 4 = 53
  // inside, 55 with the frame, unless the full window's width is less.
  const int inner = std::max({static_cast<int>(line.size()), static_cast<int>(kHint.size()),
                              static_cast<int>(title.size()) + 4}) +
                    4;
  const int width = std::min(inner + 2, kDistributionWidth);
  const int left = kDistributionLeft + (kDistributionWidth - width) / 2;
  // Half the full window's height less half of this window's 4 rows, so it sits in the middle of
  // the same area.
  const int top = kDistributionTop + kDistributionHeight / 2 - 2;
  DrawWindow(console, {top, left, 4, width}, style, title);
  const Painter paint(console, Attribute(style.colors));
  const int textWidth = width - 2;
  paint.Put(top + 1, left + 1 + (textWidth - static_cast<int>(line.size())) / 2, line);
  paint.Put(top + 2, left + 1 + (textWidth - static_cast<int>(kHint.size())) / 2, kHint);
}

void DrawFigure(const Painter& paint, int row, const std::string& label, const std::string& value,
                const std::string& note) {
  paint.Put(row, kFigureLabelColumn, label);
  paint.Put(row, kFigureValueColumn, RightAligned(value, kFigureValueWidth));
  paint.Put(row, kFigureNoteColumn, Cut(note, kFigureNoteWidth));
}

// Several students can share the lowest or highest grade; then their number is shown, as a single
// name would mislead.
std::string HolderNote(const Extreme& extreme) {
  if (extreme.holders == 1) return extreme.name;
  return std::to_string(extreme.holders) + " students";
}

}  // namespace

// The largest of 8, 4, 2 and 1 half blocks per grade at which the fullest bin fits. If a bar had
// room for 40, a bin of 6 would need 48 at 8 each, which is too long, and 24 at 4 each, so the
// answer would be 4. At 1 the search ends even if the bin does not fit, and Bar cuts it.
int HalfBlocksPerGrade(int largestBin) {
  int halves = 8;
  while (halves > 1 && halves * largestBin > kHalfBlocksInBar) halves /= 2;
  return halves;
}

void DrawGradeDistribution(Console& console, const ColorScheme& colors, const Gradebook& book,
                           int gradeNumber) {
  const WindowStyle style{colors.editor, kFrameDoubleVertical, kShadowSeeThroughRight};
  const std::string title = TitleFor(book, gradeNumber);
  const GradeDistribution d = DistributionFor(book, gradeNumber);
  // Must come before the figures: mean, median, lowest and highest have no meaning without a
  // grade.
  if (d.count == 0) {
    DrawEmpty(console, style, title, d);
    return;
  }
  DrawWindow(console,
             {kDistributionTop, kDistributionLeft, kDistributionHeight, kDistributionWidth}, style,
             title);
  const Painter paint(console, Attribute(style.colors));

  // One maximum over both groups gives them the same scale, so their bars can be compared and the
  // one legend holds for both.
  const int largest = std::max(*std::max_element(d.byLetter.begin(), d.byLetter.end()),
                               *std::max_element(d.byTenPoints.begin(), d.byTenPoints.end()));
  const int halves = HalfBlocksPerGrade(largest);
  paint.Put(kHeadingRow, kTenLabelColumn, "By ten points");
  paint.Put(kHeadingRow, kLetterLabelColumn, "By letter");
  for (int bin = 0; bin < kTenPointBins; ++bin) {
    const int row = kFirstBarRow + bin;
    paint.Put(row, kTenLabelColumn, RightAligned(kTenPointBinNames[bin], kTenLabelWidth));
    paint.Put(row, kTenCountColumn, RightAligned(std::to_string(d.byTenPoints[bin]), kCountWidth));
    paint.Put(row, kTenBarColumn, Bar(d.byTenPoints[bin] * halves));
  }
  for (int bin = 0; bin < kLetterBins; ++bin) {
    const int row = kFirstBarRow + bin;
    paint.Put(row, kLetterLabelColumn, kLetterBinNames[bin]);
    paint.Put(row, kLetterCountColumn, RightAligned(std::to_string(d.byLetter[bin]), kCountWidth));
    paint.Put(row, kLetterBarColumn, Bar(d.byLetter[bin] * halves));
  }
  // Drawn with the same scale as the bars: at 8 half blocks per grade the legend is four full
  // cells.
  paint.Put(kLegendRow, kTenLabelColumn, Bar(halves) + " = 1 grade");

  // Excused cells are counted on a line of their own: the two counts above
  // it move up a line, the figures below stay where they are.
  const bool withExcused = d.excused > 0;
  // Without excused cells the count is on kFirstFigureRow, the next line one below and the mean
  // two below. With them the count starts a row higher and "Excused" takes the extra line, so the
  // mean stays on the same row.
  int row = withExcused ? kFirstFigureRow - 1 : kFirstFigureRow;
  DrawFigure(paint, row++, d.averages ? "Students" : "Grades", std::to_string(d.count), "");
  if (d.averages) {
    // Averages have no "Marked I" line, but its row is skipped so that the figures below keep
    // their places.
    ++row;
  } else {
    DrawFigure(paint, row++, "Marked I", std::to_string(d.incomplete), "");
  }
  if (withExcused) DrawFigure(paint, row++, "Excused", std::to_string(d.excused), "");
  // With "I" in the column, the statistics line's own figures (each "I" a 0)
  // are shown beside, so both can be read here.
  const bool withI = d.incomplete > 0;
  DrawFigure(paint, row++, "Mean", StatisticsText(d.mean),
             withI ? "I as 0: " + WithoutLeadingBlanks(StatisticsText(d.classAverage)) : "");
  DrawFigure(paint, row++, "Median", StatisticsText(d.median), "");
  DrawFigure(paint, row++, "Std Deviation", StatisticsText(d.deviation),
             withI ? "I as 0: " + WithoutLeadingBlanks(StatisticsText(d.classDeviation)) : "");
  DrawFigure(paint, row++, "Lowest", d.lowest.text, HolderNote(d.lowest));
  DrawFigure(paint, row++, "Highest", d.highest.text, HolderNote(d.highest));

  for (int r = kHeadingRow; r < kRuleRow; ++r) {
    paint.Put(r, kDividerColumn, std::string(1, kBoxVertical));
  }
  paint.Put(kRuleRow, kInnerLeft, std::string(kInnerWidth, kBoxHorizontal));
  // Put after the rule, which would otherwise overwrite the joint with the dividing line.
  paint.Put(kRuleRow, kDividerColumn, std::string(1, kBoxTeeUp));
  paint.Put(kHintRow, kInnerLeft + (kInnerWidth - static_cast<int>(kHint.size())) / 2, kHint);
}

void ShowGradeDistribution(Console& console, const ColorScheme& colors, const Gradebook& book,
                           int gradeNumber) {
  ScreenSave under;
  SaveScreen(console, under);
  // Read before the cursor is hidden and anything is drawn, as both change what the console would
  // report.
  const int row = console.CursorRow(), column = console.CursorColumn();
  const bool visible = console.CursorVisible();
  const int foreground = console.Foreground(), background = console.Background();
  console.MoveCursor(row, column, 0);
  DrawGradeDistribution(console, colors, book, gradeNumber);
  for (;;) {
    const std::optional<Key> key = console.PollKey();
    if (!key) {
      console.IdleWait();
      continue;
    }
    if (*key == key::kEsc || *key == key::kF6) break;
    int next = gradeNumber;
    // Left on the averages and Right on the last grade number match no branch and fall through to
    // the beep.
    if (*key == key::kLeft && gradeNumber > 0) {
      next = gradeNumber - 1;
    } else if (*key == key::kRight && gradeNumber < kGradeNumbers) {
      next = gradeNumber + 1;
    } else if (*key == key::kHome) {
      next = 0;
    } else {
      key::BeepUnused(console);
      continue;
    }
    // Home while the averages are already shown: no beep, and no needless redraw.
    if (next == gradeNumber) continue;
    gradeNumber = next;
    // The old window goes first: a small window drawn over a full one would leave its edges
    // standing, and the see-through shadow has to fall on the main screen.
    RestoreScreen(console, under);
    DrawGradeDistribution(console, colors, book, gradeNumber);
  }
  RestoreScreen(console, under);
  console.SetColors(foreground, background);
  console.MoveCursor(row, column, visible ? 1 : 0);
}

void GradeDistributionKey(const OpenClass& openClass, const MainView& view, ScreenContext& screen) {
  const GridPosition& grid = view.grid;
  // On a name or another column that holds no grades, the window opens on the averages.
  const bool onGrade = grid.cursorColumn >= kFirstGradeScreenColumn && grid.gradeColumn > 0;
  ShowGradeDistribution(screen.console, screen.colors, openClass.book,
                        onGrade ? GradeNumber(grid.page, grid.gradeColumn) : 0);
}

}  // namespace mkt
