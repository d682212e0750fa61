#include "grading/grade_computation.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>

namespace mkt {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Nearest whole number, a half going to the even neighbour; works in doubles so
// values beyond any integer type stay defined.
double WholeHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// Beyond this many significant digits only "was anything non-zero dropped"
// matters for rounding; a sticky 1 keeps that information.
constexpr std::size_t kMaxSignificantDigits = 800;

// Decimal magnitudes past these bounds are certainly outside a double.
constexpr long long kExponentLimit = 100000;

// Rounds x to a whole number and clamps it into the 64-bit range that the
// percentage arithmetic below keeps exact (100 x P must fit).
constexpr double kPointsLimit = 1e15;

std::int64_t PointsInteger(double value) {
  double rounded = WholeHalfEven(value);
  if (rounded > kPointsLimit) rounded = kPointsLimit;
  if (rounded < -kPointsLimit) rounded = -kPointsLimit;
  return static_cast<std::int64_t>(rounded);
}

// Floor of a / b for b != 0, whatever the signs.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  std::int64_t quotient = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --quotient;
  return quotient;
}

const char* LetterBand(double n) {
  if (n < 60) return "F";
  if (n < 70) return "D";
  if (n < 80) return "C";
  if (n < 90) return "B";
  return "A";
}

}  // namespace

double CellValue(const std::string& text) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  // Significant digits without leading zeros, and the power of ten of the
  // last digit kept.
  std::string digits;
  long long scale = 0;
  bool sawDigit = false;
  bool dropped = false;
  auto takeDigit = [&](char c, bool fraction) {
    sawDigit = true;
    if (digits.empty() && c == '0') {
      if (fraction) --scale;
      return;
    }
    if (digits.size() < kMaxSignificantDigits) {
      digits.push_back(c);
      if (fraction) --scale;
    } else {
      if (c != '0') dropped = true;
      if (!fraction) ++scale;
    }
  };
  while (pos < size && IsDigit(text[pos])) takeDigit(text[pos++], false);
  if (pos < size && text[pos] == '.') {
    ++pos;
    while (pos < size && IsDigit(text[pos])) takeDigit(text[pos++], true);
  }
  if (!sawDigit || digits.empty()) return 0.0;

  // An exponent counts only when at least one digit follows its letter.
  long long exponent = 0;
  if (pos < size &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::size_t at = pos + 1;
    bool exponentNegative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
      exponentNegative = text[at] == '-';
      ++at;
    }
    while (at < size && IsDigit(text[at])) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[at] - '0');
      ++at;
    }
    if (exponentNegative) exponent = -exponent;
  }

  if (dropped) {
    digits.push_back('1');
    --scale;
  }
  const long long lastPower = scale + exponent;
  const long long magnitude = lastPower + static_cast<long long>(digits.size()) - 1;
  const double largest = std::numeric_limits<double>::max();
  if (magnitude > 400) return negative ? -largest : largest;
  if (magnitude < -400) return 0.0;

  std::string number = digits + "e" + std::to_string(lastPower);
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = magnitude > 0 ? largest : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  if (std::isinf(value)) value = largest;
  return negative ? -value : value;
}

void UpdateStudentAverage(Gradebook& book, int row) {
  double weightTotal = 0;
  double weightedSum = 0;
  for (int column = 1; column <= kColumns; ++column) {
    for (int page = 1; page <= kPages; ++page) {
      const std::string& cell = book.gradeCell[page][row][column];
      if (cell.empty()) continue;
      const double weight = book.gradeColumn[GradeNumber(page, column)].weight;
      weightTotal += weight;
      weightedSum += weight * CellValue(cell);
    }
  }
  if (weightTotal == 0) weightTotal = 1;
  book.studentAverage[row] = static_cast<float>(weightedSum / weightTotal);
}

void UpdateClassAverage(Gradebook& book, int page, int column) {
  double count = 0;
  double sum = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string& cell = book.gradeCell[page][row][column];
    if (cell.empty()) continue;
    count += 1;
    sum += CellValue(cell);
  }
  if (count == 0) count = 1;
  book.classAverage[GradeNumber(page, column)] = static_cast<float>(sum / count);
}

void UpdateStdDeviation(Gradebook& book, int page, int column) {
  const int number = GradeNumber(page, column);
  const double mean = static_cast<double>(book.classAverage[number]);
  double squares = 0;
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string& cell = book.gradeCell[page][row][column];
    if (cell.empty()) continue;
    const double deviation = CellValue(cell) - mean;
    squares += deviation * deviation;
    ++count;
  }
  book.stdDeviation[number] = count <= 1 ? 0.0 : std::sqrt(squares / (count - 1));
}

std::string PercentFromPoints(const std::string& points, const std::string& pointsPossible) {
  if (points.empty()) return "";
  const std::int64_t earned = PointsInteger(CellValue(points));
  const std::int64_t possible = PointsInteger(CellValue(pointsPossible));
  // No percentage exists; an empty cell does not count, where "0" would.
  if (possible == 0) return "";
  return std::to_string(FloorDivide(100 * earned, possible));
}

std::string LetterForGrade(const std::string& text) {
  if (text.empty()) return "";
  if (text == "I") return "I";
  const double n = WholeHalfEven(CellValue(text));
  if (n < 0) return "";
  return LetterBand(n);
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
  char field[8];
  std::snprintf(field, sizeof field, "%3d", static_cast<int>(floored));
  return field;
}

}  // namespace mkt
