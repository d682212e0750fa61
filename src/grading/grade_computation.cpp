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

// Skips leading blanks and an optional sign; true for a minus.
bool ReadSign(const std::string& text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
  return false;
}

// The digits of a number without its leading zeros, and the power of ten of
// the last digit kept. Empty digits: no number, or only zeros.
struct SignificantDigits {
  std::string digits;
  long long scale = 0;
};

// Reads the digits and the fraction after an optional point.
SignificantDigits ReadSignificantDigits(const std::string& text, std::size_t& pos) {
  SignificantDigits number;
  bool dropped = false;
  auto take = [&](char c, bool fraction) {
    if (number.digits.empty() && c == '0') {
      if (fraction) --number.scale;
      return;
    }
    if (number.digits.size() < kMaxSignificantDigits) {
      number.digits.push_back(c);
      if (fraction) --number.scale;
    } else {
      if (c != '0') dropped = true;
      if (!fraction) ++number.scale;
    }
  };
  while (pos < text.size() && IsDigit(text[pos])) take(text[pos++], false);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) take(text[pos++], true);
  }
  if (dropped) {
    number.digits.push_back('1');
    --number.scale;
  }
  return number;
}

// An exponent after E, e, D or d counts only when at least one digit follows
// the letter (and its sign).
long long ReadExponent(const std::string& text, std::size_t pos) {
  const std::size_t size = text.size();
  if (pos >= size ||
      !(text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    return 0;
  }
  std::size_t at = pos + 1;
  bool negative = false;
  if (at < size && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  long long exponent = 0;
  while (at < size && IsDigit(text[at])) {
    if (exponent < kExponentLimit) exponent = exponent * 10 + (text[at] - '0');
    ++at;
  }
  return negative ? -exponent : exponent;
}

// The nearest double, clamped to the largest finite one; far too small is 0.
double DecimalToDouble(const SignificantDigits& number, long long exponent) {
  const long long lastPower = number.scale + exponent;
  const long long magnitude = lastPower + static_cast<long long>(number.digits.size()) - 1;
  const double largest = std::numeric_limits<double>::max();
  if (magnitude > 400) return largest;
  if (magnitude < -400) return 0.0;
  const std::string scientific = number.digits + "e" + std::to_string(lastPower);
  double value = 0;
  auto [end, error] =
      std::from_chars(scientific.data(), scientific.data() + scientific.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) return magnitude > 0 ? largest : 0.0;
  if (error != std::errc()) return 0.0;
  return std::isinf(value) ? largest : value;
}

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
  const bool negative = ReadSign(text, pos);
  SignificantDigits number = ReadSignificantDigits(text, pos);
  if (number.digits.empty()) return 0.0;
  const long long exponent = ReadExponent(text, pos);
  const double magnitude = DecimalToDouble(number, exponent);
  return negative && magnitude != 0.0 ? -magnitude : magnitude;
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

void RecomputeStdDeviations(Gradebook& book) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      if (book.gradeColumn[GradeNumber(page, column)].statisticsOn == 1) {
        UpdateStdDeviation(book, page, column);
      } else {
        book.stdDeviation[GradeNumber(page, column)] = 0.0;
      }
    }
  }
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
