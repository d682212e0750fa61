/*
 * Checks the grade distribution of a column or of the student averages against figures worked out
 * separately from the typed grades. The main test turns each case into cell texts, hands them to
 * Work for the expected values, and enters the same texts into a Gradebook. It then compares
 * DistributionOfColumn directly and reads the drawn window back from a HeadlessConsole as words
 * and bar lengths. Cells must go in before the averages and deviations are updated, because the
 * distribution is compared with those stored figures. The remaining tests cover columns without
 * grades, averages, excused or withdrawn students, and the bar scale.
 */
#include "grading/grade_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grading/distribution_window.h"
#include "model/grade_computation.h"
#include "numbers/number_text.h"
#include "platform/headless_console.h"
#include "support/book_edit.h"
#include "ui/color_scheme.h"

namespace mkt {
namespace {

// A column as the teacher typed it: one text per student (percentages,
// letters' stored numbers, "I", or points for a Points Correct column).
struct ColumnCase {
  const char* name;
  std::int16_t scoreType;
  std::vector<std::string> typed;
  std::string pointsPossible = "";
};

// What the window must show, worked out here from the typed grades alone.
struct Expected {
  int count = 0, incomplete = 0;
  std::map<std::string, int> byLetter, byTen;
  // The mean and deviation leave "I" out, while the two class figures take each "I" as 0.
  std::string mean, median, deviation, classAverage, classDeviation;
  std::string lowest, lowestNote, highest, highestNote;
};

// Rounds halves away from zero before printing, since printf alone would round the exact binary
// value: 84.25 becomes 842.5, then 843, and shows as 84.3.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10);
  return text;
}

// 89.5 rounds to 90 and is an A, although TenOf floors it to 89 and puts it in 80-89.
std::string LetterOf(double value) {
  const double n = std::nearbyint(value);  // halves to even, as the grid's letters
  return n < 60 ? "F" : n < 70 ? "D" : n < 80 ? "C" : n < 90 ? "B" : "A";
}

// Floors instead of rounding, so 9.99 stays in 0-9. The top bin is open upwards and takes 105,
// while 64 goes the general way to 60-69.
std::string TenOf(double value) {
  const int whole = static_cast<int>(std::floor(value));
  if (whole >= 90) return "90-100";
  if (whole < 10) return "0-9";
  const int low = whole / 10 * 10;
  return std::to_string(low) + "-" + std::to_string(low + 9);
}

std::string NameOf(int row) {
  return "Last" + std::to_string(row) + ", First" + std::to_string(row);
}

// Keeps two lists while reading the cells: values has the numeric grades, all has those plus a 0
// for each "I". rows runs parallel to values and remembers the student, because skipped cells
// break the link between index and row.
Expected Work(const ColumnCase& c, const std::vector<std::string>& cells) {
  Expected e;
  std::vector<double> values, all;
  std::vector<int> rows;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].empty()) continue;
    if (cells[i] == "I") {
      ++e.incomplete;
      all.push_back(0);
      continue;
    }
    const double v = std::strtod(cells[i].c_str(), nullptr);
    values.push_back(v);
    all.push_back(v);
    rows.push_back(static_cast<int>(i) + 1);
    ++e.byLetter[LetterOf(v)];
    ++e.byTen[TenOf(v)];
  }
  (void)c;
  e.count = static_cast<int>(values.size());
  // Dividing by at least 1 gives 0 for an empty list instead of a NaN. The result is narrowed to
  // float, and deviation below measures from that narrowed mean.
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return static_cast<float>(sum / std::max<double>(1, v.size()));
  };
  // Sample deviation, dividing by one less than the count, so fewer than two values must give 0.
  auto deviation = [](const std::vector<double>& v, float m) {
    if (v.size() < 2) return 0.0;
    double squares = 0;
    for (double x : v) squares += (x - m) * (x - m);
    return std::sqrt(squares / (v.size() - 1));
  };
  const float m = mean(values);
  e.mean = Shown(m);
  e.deviation = Shown(deviation(values, m));
  const float ma = mean(all);
  e.classAverage = Shown(ma);
  e.classDeviation = Shown(deviation(all, ma));
  // The median and the extremes need at least one value; without any their texts stay empty.
  if (values.empty()) return e;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  e.median = Shown(n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2);
  // The target comes from the same list, so exact comparison finds at least one holder and row is
  // never 0 afterwards. The text is the cell as typed, and a name is used only when one student
  // holds the value.
  auto extreme = [&](double target, std::string& text, std::string& note) {
    int holders = 0, row = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i] == target) ++holders, row = rows[i];
    }
    text = cells[row - 1];
    note = holders == 1 ? NameOf(row).substr(0, 19) : std::to_string(holders) + " students";
  };
  extreme(sorted.front(), e.lowest, e.lowestNote);
  extreme(sorted.back(), e.highest, e.highestNote);
  return e;
}

// One half block a grade at 40 grades in the longest bar; whole powers of
// two up to four cells a grade below that.
int HalvesPerGrade(const Expected& e) {
  int largest = 0;
  for (const auto& [bin, n] : e.byLetter) largest = std::max(largest, n);
  for (const auto& [bin, n] : e.byTen) largest = std::max(largest, n);
  // With 6 in the largest bin, 8 would need 48 halves, so 4 is taken and the bar is 24 long.
  for (int halves : {8, 4, 2}) {
    if (halves * largest <= 40) return halves;
  }
  return 1;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A bar's length in half blocks, read from code page 437 bytes.
int Halves(const std::string& bytes) {
  int halves = 0;
  // DB is the full block and DD the left half block; other bytes add nothing.
  for (char ch : bytes) halves += ch == '\xDB' ? 2 : ch == '\xDD' ? 1 : 0;
  return halves;
}

const ColumnCase kCases[] = {
    {"percentages", kPercentageCorrect, {"95", "87", "72", "64", "89.5", "100", "55", "78", "91"}},
    {"points of 50", kPointsCorrect, {"45", "38", "50", "27", "41", "44.5"}, "50"},
    {"letters", kLetterGrade, {"95", "85", "75", "65", "55", "95", "85", "95"}},
    {"I cells", kPercentageCorrect, {"90", "I", "70", "", "I", "80"}},
    {"one student", kPercentageCorrect, {"", "", "77"}},
    {"all the same", kPercentageCorrect, {"80", "80", "80", "80", "80", "80"}},
    {"edges", kPercentageCorrect, {"105", "89.5", "9.99", "0", "10", "59.5", "60"}},
    {"40 students", kPercentageCorrect, {}},
};

TEST(GradeDistributionTest, ColumnsShowTheirCountsFiguresAndBars) {
  for (ColumnCase c : kCases) {
    if (c.typed.empty()) {
      // Grades run from 40 to 100. As 37 and 61 share no factor, up to 61 rows all get different
      // ones: 77, 53, 90 and so on.
      for (int r = 1; r <= kRows; ++r) c.typed.push_back(std::to_string((r * 37) % 61 + 40));
    }
    SCOPED_TRACE(c.name);
    Gradebook book;
    SetGradeColumnDefaults(book);
    // Eight grade columns to a page make this grade number 11.
    const int page = 2, column = 3, number = GradeNumber(page, column);
    EditColumn(book, number, [&](GradeColumn& edited) { edited.scoreType = c.scoreType; });
    EditColumn(book, number,
               [&](GradeColumn& edited) { edited.pointsPossible = c.pointsPossible; });
    EditColumn(book, number, [&](GradeColumn& edited) { edited.statisticsOn = 1; });
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      book.SetLastName(row, "Last" + std::to_string(row));
      book.SetFirstName(row, "First" + std::to_string(row));
      std::string cell = c.typed[i];
      if (c.scoreType == kPointsCorrect && !cell.empty()) {
        // The whole percentage of the points rounded half to even, floored.
        const double points = std::nearbyint(std::strtod(cell.c_str(), nullptr));
        const double possible = std::strtod(c.pointsPossible.c_str(), nullptr);
        // The points are stored as typed before cell is replaced by the percentage, which is what
        // Work and SetGrade receive.
        book.SetPoints(page, row, column, cell);
        cell = std::to_string(static_cast<int>(std::floor(100 * points / possible)));
      }
      book.SetGrade(page, row, column, cell);
      cells.push_back(cell);
    }
    Expected e = Work(c, cells);

    // The statistics line, as grade entry leaves it.
    UpdateClassAverage(book, page, column);
    UpdateStdDeviation(book, page, column);
    EXPECT_EQ(Shown(book.classAverage[number]), e.classAverage);
    EXPECT_EQ(Shown(book.stdDeviation[number]), e.classDeviation);

    const GradeDistribution d = DistributionOfColumn(book, page, column);
    EXPECT_EQ(d.count, e.count);
    EXPECT_EQ(d.incomplete, e.incomplete);
    EXPECT_EQ(StatisticsText(d.classAverage), StatisticsText(book.classAverage[number]));
    EXPECT_EQ(StatisticsText(d.classDeviation), StatisticsText(book.stdDeviation[number]));

    HeadlessConsole console;
    DrawGradeDistribution(console, ColorSchemeFor(kColor), book, number);
    if (e.count == 0) continue;
    const int halves = HalvesPerGrade(e);
    std::map<std::string, int> tenSeen, letterSeen;
    std::map<std::string, std::vector<std::string>> figures;
    for (int row = kDistributionTop + 1; row < kDistributionTop + kDistributionHeight; ++row) {
      const std::string bytes = console.RowBytes(row);
      const std::vector<std::string> left = Words(bytes.substr(2, 33));
      const std::vector<std::string> right = Words(bytes.substr(36, 41));
      // A bar row: label, count, then the bar when the count is not 0.
      auto bar = [&](const std::vector<std::string>& words, std::map<std::string, int>& seen) {
        const int n = std::atoi(words[1].c_str());
        seen[words[0]] = n;
        EXPECT_EQ(words.size() > 2 ? Halves(words[2]) : 0, n * halves) << words[0];
      };
      // A digit first and a dash inside mark a ten-point row, which skips other text. The cast
      // matters because isdigit is undefined for negative values, and bytes above 127 may be
      // negative as char.
      if (left.size() >= 2 && std::isdigit(static_cast<unsigned char>(left[0][0])) &&
          left[0].find('-') != std::string::npos) {
        bar(left, tenSeen);
      }
      if (right.size() >= 2 && right[0].size() == 1) {
        bar(right, letterSeen);
      } else if (!right.empty()) {
        // The label field is 14 columns wide, and its padding is kept as part of the key.
        figures[console.Text(row, 38, 51)] = Words(console.Text(row, 52, 77));
      }
    }
    for (const char* bin : kTenPointBinNames) EXPECT_EQ(tenSeen[bin], e.byTen[bin]) << bin;
    for (const char* bin : kLetterBinNames) EXPECT_EQ(letterSeen[bin], e.byLetter[bin]) << bin;

    // Pads the label to match the key, so it may have at most 14 characters. An absent label gives
    // an empty list, which is why the checks below assert non-empty before indexing.
    auto figure = [&](const std::string& label) {
      const auto found = figures.find(label + std::string(14 - label.size(), ' '));
      return found == figures.end() ? std::vector<std::string>{} : found->second;
    };
    auto joined = [](std::vector<std::string> words, std::size_t from) {
      std::string text;
      for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
      return text;
    };
    EXPECT_EQ(figure("Grades"), std::vector<std::string>{std::to_string(e.count)});
    EXPECT_EQ(figure("Marked I"), std::vector<std::string>{std::to_string(e.incomplete)});
    const std::vector<std::string> mean = figure("Mean");
    ASSERT_FALSE(mean.empty());
    EXPECT_EQ(mean[0], e.mean);
    const std::vector<std::string> deviation = figure("Std Deviation");
    ASSERT_FALSE(deviation.empty());
    EXPECT_EQ(deviation[0], e.deviation);
    if (e.incomplete > 0) {
      EXPECT_EQ(joined(mean, 1), "I as 0: " + e.classAverage);
      EXPECT_EQ(joined(deviation, 1), "I as 0: " + e.classDeviation);
    } else {
      // Without "I" the window's figures are the statistics line's.
      EXPECT_EQ(mean.size(), 1u);
      EXPECT_EQ(mean[0], Shown(book.classAverage[number]));
      EXPECT_EQ(deviation[0], Shown(book.stdDeviation[number]));
    }
    EXPECT_EQ(figure("Median"), std::vector<std::string>{e.median});
    const std::vector<std::string> lowest = figure("Lowest");
    const std::vector<std::string> highest = figure("Highest");
    ASSERT_FALSE(lowest.empty());
    ASSERT_FALSE(highest.empty());
    EXPECT_EQ(lowest[0], e.lowest);
    EXPECT_EQ(joined(lowest, 1), e.lowestNote);
    EXPECT_EQ(highest[0], e.highest);
    EXPECT_EQ(joined(highest, 1), e.highestNote);
  }
}

TEST(GradeDistributionTest, AColumnWithoutGradesSaysSoInOneLine) {
  struct Case {
    std::vector<std::string> cells;
    const char* line;
  } cases[] = {
      {{}, "No grades in this column."},
      {{"I", "", "I"}, "No grades in this column, 2 marked I."},
      {{"X", "I", "X"}, "No grades in this column, 1 marked I, 2 excused."},  // X: excused
  };
  for (const Case& c : cases) {
    Gradebook book;
    SetGradeColumnDefaults(book);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      // X is a marker of this test only: it becomes an empty cell with the excused flag set, while
      // other cells get the flag cleared.
      book.SetGrade(1, row, 4, c.cells[i] == "X" ? "" : c.cells[i]);
      book.SetExcused(1, row, 4, c.cells[i] == "X");
    }
    HeadlessConsole console;
    DrawGradeDistribution(console, ColorSchemeFor(kColor), book, 4);
    std::vector<int> rows;
    // All rows are searched so that the message is found once and no figure is drawn beside it.
    for (int row = 1; row <= kScreenRows; ++row) {
      if (console.Row(row).find(c.line) != std::string::npos) rows.push_back(row);
      EXPECT_EQ(console.Row(row).find("Mean"), std::string::npos);
    }
    EXPECT_EQ(rows.size(), 1u) << c.line;
  }
}

TEST(GradeDistributionTest, AveragesCountStudentsWithAGradeByTheAverageColumnsLetters) {
  Gradebook book;
  SetGradeColumnDefaults(book);
  // Row 1 has two grades, row 2 one, row 3 a name only, row 4 an "I" only.
  const char* const names[] = {"", "Avery", "Blake", "Casey", "Drew"};
  for (int row = 1; row <= 4; ++row) book.SetLastName(row, names[row]);
  book.SetGrade(1, 1, 1, "90");
  book.SetGrade(3, 1, 2, "79");
  book.SetGrade(1, 2, 1, "89.9");
  book.SetGrade(1, 4, 5, "I");
  for (int row = 1; row <= 4; ++row) UpdateStudentAverage(book, row);
  const GradeDistribution d = DistributionOfAverages(book);
  EXPECT_TRUE(d.averages);
  EXPECT_EQ(d.count, 3);
  // 84.5, 89.9 (floored to 89: B, as the average column's letter) and 0.
  EXPECT_EQ(d.byLetter, (std::array<int, kLetterBins>{0, 2, 0, 0, 1}));
  EXPECT_EQ(d.byTenPoints[1], 2);
  EXPECT_EQ(d.byTenPoints[9], 1);
  EXPECT_EQ(d.highest.text, "89.9");
  EXPECT_EQ(d.highest.name, "Blake");
  // Drew's only entry is an "I", which averages to 0 and counts, while Casey without grades is
  // left out.
  EXPECT_EQ(d.lowest.text, "0.0");
  EXPECT_EQ(d.lowest.name, "Drew");
  EXPECT_EQ(StatisticsText(d.median), " 84.5");
}

TEST(GradeDistributionTest, ExcusedCellsAreCountedApartAndWithdrawnStudentsLeftOut) {
  Gradebook book;
  const char* const names[] = {"", "Avery", "Blake", "Casey", "Drew", "Ellis"};
  for (int row = 1; row <= 5; ++row) book.SetLastName(row, names[row]);
  book.SetGrade(2, 1, 4, "90");
  book.SetGrade(2, 2, 4, "70");
  book.SetExcused(2, 3, 4, true);
  book.SetGrade(2, 4, 4, "20");  // withdrawn, as is the excused cell of row 5
  // Without this Drew's 20 would be the lowest grade and pull the mean from 80 to 60.
  book.SetWithdrawn(4, true);
  book.SetExcused(2, 5, 4, true);
  book.SetWithdrawn(5, true);
  book.SetGrade(1, 3, 1, "50");
  // Grade 1 will be in no category: Blake's counts then no more, and Casey
  // has no average.
  book.SetGrade(1, 2, 1, "100");
  RecomputeAllFigures(book);
  const GradeDistribution column = DistributionOfColumn(book, 2, 4);
  EXPECT_EQ(column.count, 2);
  EXPECT_EQ(column.excused, 1);
  EXPECT_EQ(StatisticsText(column.mean), " 80.0");
  EXPECT_EQ(StatisticsText(column.classAverage), StatisticsText(book.classAverage[12]));
  EXPECT_EQ(column.lowest.name, "Blake");

  // Grade number 12 is page 2, column 4, so once only it is in a category the grades of number 1
  // drop out of the averages.
  GradeNumberSet twelve;
  twelve[12] = true;
  book.SetCategory(1, {"Tests", 100, 0, twelve});
  RecomputeAllFigures(book);
  const GradeDistribution averages = DistributionOfAverages(book);
  EXPECT_EQ(averages.count, 2);  // Avery 90, Blake 70
  EXPECT_EQ(StatisticsText(averages.mean), " 80.0");
}

TEST(GradeDistributionTest, HalfBlocksPerGradeFitTheLargestBinInTheBar) {
  for (int largest = 1; largest <= kRows; ++largest) {
    const int halves = HalfBlocksPerGrade(largest);
    EXPECT_LE(halves * largest, 2 * kDistributionBarCells) << largest;
    // Also demands the largest scale that fits: unless it is at the cap of 8, doubling it must
    // overflow the bar.
    EXPECT_TRUE(halves == 8 || 2 * halves * largest > 2 * kDistributionBarCells) << largest;
  }
}

}  // namespace
}  // namespace mkt
