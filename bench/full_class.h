/*
 * Builds a gradebook whose contents follow from row and column numbers alone, so repeated calls
 * give the same class and timings stay comparable. Column settings go in first because the grade
 * loop reads each score type back to choose what to store; student averages come last, once the
 * grades are there.
 */
#pragma once
// The class the benchmarks and the measuring script work on: every cell a
// teacher can fill, filled.

#include <cstdint>
#include <string>

#include "model/grade_computation.h"
#include "model/gradebook.h"

namespace mkt {

// 40 students and all 48 columns filled, the three score types in turn.
inline Gradebook FullClass() {
  Gradebook book;
  for (int r = 1; r <= kRows; ++r) {
    book.SetLastName(r, "Lastname" + std::to_string(r));
    book.SetFirstName(r, "Firstname" + std::to_string(r));
  }
  for (int n = 1; n <= kGradeNumbers; ++n) {
    GradeColumn column = book.Column(n);
    column.weight = n % 4 == 0 ? 0.5 : 1;
    column.description = "Test number " + std::to_string(n);
    column.scoreType = static_cast<std::int16_t>(1 + (n - 1) % 3);
    column.statisticsOn = static_cast<std::int16_t>(n % 2);
    column.pointsPossible = column.scoreType == kPointsCorrect ? "50" : "";
    book.SetColumn(n, column);
  }
  static const char* const kLetters[] = {"A", "B", "C", "D", "F", "I"};
  for (int p = 1; p <= kPages; ++p) {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const int n = GradeNumber(p, c);
        // The remainder is 0 to 50, so scores run from 50 to 100: row 1 of column 1 gives 50 + 10
        // % 51 = 60.
        const int score = 50 + (r * 7 + n * 3) % 51;
        switch (book.Column(n).scoreType) {
          case kPercentageCorrect:
            book.SetGrade(p, r, c, std::to_string(score));
            break;
          case kPointsCorrect:
            // Halved, the points are 25 to 50, within the 50 possible set above.
            book.SetPoints(p, r, c, std::to_string(score / 2));
            book.SetGrade(p, r, c, std::to_string(score));
            break;
          default:
            // The divisor must match the number of letters in kLetters.
            book.SetGrade(p, r, c, kLetters[(r + n) % 6]);
            break;
        }
      }
    }
  }
  for (int p = 1; p <= kPages; ++p) book.SetPageFlag(p, 1);
  for (int r = 1; r <= kRows; ++r) UpdateStudentAverage(book, r);
  return book;
}

}  // namespace mkt
