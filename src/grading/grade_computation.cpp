/*
 * Turns the text of grade cells into figures: a student's weighted average, a column's class
 * average and deviation, percentages from points, and the letters and fields that show them. The
 * Update functions store their results in the Gradebook, and through it they hand figures on:
 * UpdateStdDeviation takes its mean from the stored class average, so UpdateClassAverage has to
 * run first. The functions that return text change nothing.
 */
#include "grading/grade_computation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "grading/letter_grades.h"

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
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  std::int64_t quotient = a / b;
  // Integer division cuts towards zero, so an inexact quotient with unlike signs is one too high:
  // -100 / 3 gives -33 and becomes -34.
  if (a % b != 0 && ((a < 0) != (b < 0))) --quotient;
  return quotient;
}

std::string LetterBand(double n) {
  // Takes the first band whose bound lies above n, so the table has to run from the lowest band
  // up; a value past every bound gets the last letter.
  for (const LetterGrade& grade : kLetterGrades) {
    if (n < grade.below) return std::string(grade.letter);
  }
  return std::string(kLetterGrades.back().letter);
}

}  // namespace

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
  // With no filled cell both sums are 0, and dividing by 1 stores 0 where 0 / 0 would give NaN.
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
  // The sample deviation needs two grades: 70 and 90 around a mean of 80 give sqrt(200 / 1) =
  // 14.14.
  book.stdDeviation[number] = count <= 1 ? 0.0 : std::sqrt(squares / (count - 1));
}

void RecomputeStdDeviations(Gradebook& book) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      if (book.gradeColumn[GradeNumber(page, column)].statisticsOn == 1) {
        UpdateStdDeviation(book, page, column);
      } else {
        // Zeroed so that a column switched off keeps no earlier figure.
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
  // Rounded down: 17 of 30 points is 1700 / 30 = 56.67 and gives "56".
  return std::to_string(FloorDivide(100 * earned, possible));
}

std::string LetterForGrade(const std::string& text) {
  if (text.empty()) return "";
  if (text == kIncomplete) return std::string(kIncomplete);
  const double n = RoundHalfEven(CellValue(text));
  if (n < 0) return "";
  return LetterBand(n);
}

std::string AverageText(float average, int gradeDisplay) {
  // A true average of 0 and the 0 stored for a student with no grades both show as blank.
  if (average == 0) return "";
  const double floored = std::floor(static_cast<double>(average));
  if (gradeDisplay == kDisplayLetter) {
    // Same scale as LetterForGrade: no letter below 0, no upper limit for A.
    if (std::isnan(floored) || floored < 0) return "";
    return " " + LetterBand(floored);
  }
  // Anything the three-character field cannot hold shows as an overflow mark.
  if (std::isnan(floored) || floored >= 1000 || floored <= -100) return "***";
  char field[8];
  std::snprintf(field, sizeof field, "%3d", static_cast<int>(floored));
  return field;
}

}  // namespace mkt
