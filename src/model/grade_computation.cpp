#include "model/grade_computation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "model/letter_grades.h"

namespace mkt {
namespace {

// Rounds x to a whole number and clamps it into the 64-bit range that the
// percentage arithmetic below keeps exact (100 x P must fit).
constexpr double kPointsLimit = 1e15;

std::int64_t PointsInteger(double value) {
  double rounded = RoundHalfEven(value);
  if (rounded > kPointsLimit) rounded = kPointsLimit;
  if (rounded < -kPointsLimit) rounded = -kPointsLimit;
  return static_cast<std::int64_t>(rounded);
}

// Floor of a / b for b != 0, whatever the signs.
template <typename Integer>
Integer FloorDivide(Integer a, Integer b) {
  Integer quotient = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --quotient;
  return quotient;
}

// Wide enough for 100 x 18 digits over 18 digits x the points possible.
__extension__ using Wide = __int128;

// Points with a fraction, exactly: 17.5 of 20 is 87. Nothing for points that
// are whole, beyond the limit or too long to hold exactly; those take the
// whole-points rule.
std::optional<std::int64_t> PercentFromFraction(const std::string& points, std::int64_t possible) {
  const std::optional<ExactDecimal> exact = CellDecimal(points);
  if (!exact || exact->power >= 0 || exact->power < -18) return std::nullopt;
  Wide scale = 1;
  for (int i = 0; i < -exact->power; ++i) scale *= 10;
  const Wide digits = exact->digits;
  if (digits / scale > static_cast<Wide>(kPointsLimit) ||
      digits / scale < -static_cast<Wide>(kPointsLimit)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(FloorDivide<Wide>(100 * digits, scale * possible));
}

// The letter of a percentage by the letter scale; the literals of the table
// end in a NUL, so each letter can be handed out as it stands.
const char* LetterBand(double n) {
  for (const LetterGrade& grade : kLetterGrades) {
    if (n < grade.below) return grade.letter.data();
  }
  return kLetterGrades.back().letter.data();
}

}  // namespace

namespace {

// A counted cell of a student in one category, as the average adds it up.
struct CategoryCell {
  double value = 0;
  double weight = 0;
  int number = 0;
  bool dropped = false;
};
using CategoryCells = std::array<CategoryCell, kGradeNumbers>;

// The row's counted cells in the category, column by column and within a
// column page by page (the order the student's average adds them in), with the
// lowest dropLowest of them marked dropped: of equal percentages the higher
// grade number goes first, and one cell always stays.
int CellsOfCategory(const Gradebook& book, int row, int index, CategoryCells& cells) {
  const GradeCategory& category = book.Category(index);
  int count = 0;
  for (int column = 1; column <= kColumns; ++column) {
    for (int page = 1; page <= kPages; ++page) {
      const int number = GradeNumber(page, column);
      const std::string& cell = book.Grade(page, row, column);
      if (!category.numbers[number] || cell.empty()) continue;
      cells[count++] = {CellValue(cell), book.Column(number).weight, number, false};
    }
  }
  std::array<CategoryCell*, kGradeNumbers> lowestFirst;
  for (int i = 0; i < count; ++i) lowestFirst[i] = &cells[i];
  std::sort(lowestFirst.begin(), lowestFirst.begin() + count,
            [](const CategoryCell* a, const CategoryCell* b) {
              return a->value != b->value ? a->value < b->value : a->number > b->number;
            });
  const int drops = std::min(category.dropLowest, count - 1);
  for (int i = 0; i < drops; ++i) lowestFirst[i]->dropped = true;
  return count;
}

}  // namespace

std::optional<double> StudentCategoryAverage(const Gradebook& book, int row, int index) {
  CategoryCells cells;
  const int count = CellsOfCategory(book, row, index, cells);
  if (count == 0) return std::nullopt;
  double cellWeights = 0;
  double cellSum = 0;
  for (int i = 0; i < count; ++i) {
    if (cells[i].dropped) continue;
    cellWeights += cells[i].weight;
    cellSum += cells[i].weight * cells[i].value;
  }
  if (cellWeights == 0) cellWeights = 1;
  return cellSum / cellWeights;
}

namespace {

// Σ(weight × category average) / Σ(weight) over the categories in which the
// student has a counted cell.
double CategoryAverage(const Gradebook& book, int row) {
  double weightTotal = 0;
  double weightedSum = 0;
  for (int index = 1; index <= kMostCategories; ++index) {
    const std::optional<double> average = StudentCategoryAverage(book, row, index);
    if (!average) continue;
    const double weight = book.Category(index).weight;
    weightTotal += weight;
    weightedSum += weight * *average;
  }
  if (weightTotal == 0) weightTotal = 1;
  return weightedSum / weightTotal;
}

}  // namespace

GradeNumberSet DroppedGrades(const Gradebook& book, int row) {
  GradeNumberSet dropped;
  if (!book.CategoriesInUse()) return dropped;
  for (int index = 1; index <= kMostCategories; ++index) {
    CategoryCells cells;
    const int count = CellsOfCategory(book, row, index, cells);
    for (int i = 0; i < count; ++i) dropped[cells[i].number] = cells[i].dropped;
  }
  return dropped;
}

bool HasAverage(const Gradebook& book, int row) {
  const bool byCategory = book.CategoriesInUse();
  for (int n = 1; n <= kGradeNumbers; ++n) {
    if (!book.Grade(PageOf(n), row, ColumnOf(n)).empty() &&
        (!byCategory || book.CategoryOf(n) != 0)) {
      return true;
    }
  }
  return false;
}

void UpdateStudentAverage(Gradebook& book, int row) {
  if (book.CategoriesInUse()) {
    book.studentAverage[row] = static_cast<float>(CategoryAverage(book, row));
    return;
  }
  double weightTotal = 0;
  double weightedSum = 0;
  for (int column = 1; column <= kColumns; ++column) {
    for (int page = 1; page <= kPages; ++page) {
      const std::string& cell = book.Grade(page, row, column);
      if (cell.empty()) continue;
      const double weight = book.Column(GradeNumber(page, column)).weight;
      weightTotal += weight;
      weightedSum += weight * CellValue(cell);
    }
  }
  if (weightTotal == 0) weightTotal = 1;
  book.studentAverage[row] = static_cast<float>(weightedSum / weightTotal);
}

namespace {

// The values of the column's non-empty cells, in row order; a withdrawn
// student's are left out.
std::span<const double> ColumnValues(const Gradebook& book, int page, int column,
                                     std::array<double, kRows>& values) {
  std::size_t count = 0;
  for (int row = 1; row <= kRows; ++row) {
    if (book.Withdrawn(row)) continue;
    const std::string& cell = book.Grade(page, row, column);
    if (!cell.empty()) values[count++] = CellValue(cell);
  }
  return {values.data(), count};
}

}  // namespace

float AverageOf(std::span<const double> values) {
  double sum = 0;
  for (double value : values) sum += value;
  const double count = values.empty() ? 1 : static_cast<double>(values.size());
  return static_cast<float>(sum / count);
}

double SampleDeviationOf(std::span<const double> values, double mean) {
  if (values.size() <= 1) return 0.0;
  double squares = 0;
  for (double value : values) {
    const double deviation = value - mean;
    squares += deviation * deviation;
  }
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

void UpdateClassAverage(Gradebook& book, int page, int column) {
  std::array<double, kRows> values;
  book.classAverage[GradeNumber(page, column)] =
      AverageOf(ColumnValues(book, page, column, values));
}

void UpdateStdDeviation(Gradebook& book, int page, int column) {
  const int number = GradeNumber(page, column);
  std::array<double, kRows> values;
  book.stdDeviation[number] = SampleDeviationOf(ColumnValues(book, page, column, values),
                                                static_cast<double>(book.classAverage[number]));
}

void RecomputeStdDeviations(Gradebook& book) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      if (book.Column(GradeNumber(page, column)).statisticsOn == 1) {
        UpdateStdDeviation(book, page, column);
      } else {
        book.stdDeviation[GradeNumber(page, column)] = 0.0;
      }
    }
  }
}

void RecomputeAllFigures(Gradebook& book) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) UpdateClassAverage(book, page, column);
  }
  for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(book, row);
  RecomputeStdDeviations(book);
}

std::string PercentFromPoints(const std::string& points, const std::string& pointsPossible) {
  if (points.empty()) return "";
  const std::int64_t possible = PointsInteger(CellValue(pointsPossible));
  // No percentage exists; an empty cell does not count, where "0" would.
  if (possible == 0) return "";
  if (const auto percent = PercentFromFraction(points, possible)) return std::to_string(*percent);
  const std::int64_t earned = PointsInteger(CellValue(points));
  return std::to_string(FloorDivide<std::int64_t>(100 * earned, possible));
}

std::string LetterForGrade(const std::string& text) {
  if (text.empty()) return "";
  if (text == kIncomplete) return std::string(kIncomplete);
  return LetterForValue(CellValue(text));
}

const char* LetterForValue(double value) {
  const double n = RoundHalfEven(value);
  if (n < 0) return "";
  return LetterBand(n);
}

std::string ShownGrade(const std::string& cell, bool excused, int gradeDisplay) {
  if (excused) return std::string(kExcusedText);
  return gradeDisplay == kDisplayLetter ? LetterForGrade(cell) : cell;
}

std::string AverageText(float average, int gradeDisplay) {
  if (average == 0) return "";
  const double floored = std::floor(static_cast<double>(average));
  if (gradeDisplay == kDisplayLetter) {
    // Same scale as LetterForGrade: no letter below 0, no upper limit for A.
    if (std::isnan(floored) || floored < 0) return "";
    return std::string(" ") + LetterBand(floored);
  }
  // Anything the three-character field cannot hold shows as an overflow mark.
  if (std::isnan(floored) || floored >= 1000 || floored <= -100) return "***";
  // Three characters right-aligned, the sign before the digits, as "%3d"
  // gives them: the column is drawn for every move across the grid.
  const int whole = static_cast<int>(floored);
  unsigned magnitude = static_cast<unsigned>(whole < 0 ? -whole : whole);
  std::string field(3, ' ');
  std::size_t at = field.size();
  do {
    field[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (whole < 0) field[--at] = '-';
  return field;
}

}  // namespace mkt
