#pragma once
// The one class held in memory: roster, grade cells, per-test settings and the
// derived averages. Tables are indexed exactly as the screens number them
// (rows 1..40, pages 1..6, columns 1..8, grade numbers 1..48); slot 0 of each
// dimension is spare and never written.

#include <array>
#include <cstdint>
#include <string>

namespace mkt {

inline constexpr int kRows = 40;
inline constexpr int kPages = 6;
inline constexpr int kColumns = 8;
inline constexpr int kGradeNumbers = kPages * kColumns;

inline constexpr int GradeNumber(int page, int column) {
  return (page - 1) * kColumns + column;
}

enum ScoreType : std::int16_t {
  kPercentageCorrect = 1,
  kPointsCorrect = 2,
  kLetterGrade = 3,
};

enum GradeDisplay : std::int16_t {
  kDisplayPercentage = 0,
  kDisplayLetter = 1,
};

struct Roster {
  std::array<std::string, kRows + 1> lastName;   // at most 15 characters
  std::array<std::string, kRows + 1> firstName;  // at most 15 characters
};

struct GradeColumn {
  double weight = 0;
  std::string description;  // at most 20 characters
  std::int16_t scoreType = 0;
  std::int16_t statisticsOn = 0;
  std::string pointsPossible;  // empty or "1" to "999"

  bool operator==(const GradeColumn&) const = default;
};

// [page][row][column]
using CellTable =
    std::array<std::array<std::array<std::string, kColumns + 1>, kRows + 1>, kPages + 1>;

struct Gradebook {
  Gradebook();

  Roster roster;
  CellTable gradeCell;   // the grade as shown; every computation reads its leading number
  CellTable pointsCell;  // points as typed, for Points Correct columns
  std::array<float, kRows + 1> studentAverage{};
  std::array<GradeColumn, kGradeNumbers + 1> gradeColumn;
  std::array<float, kGradeNumbers + 1> classAverage{};
  std::array<double, kGradeNumbers + 1> stdDeviation{};
  std::array<std::int16_t, kPages + 1> pageFlag{};
  std::int16_t gradeDisplay = kDisplayPercentage;

  bool RowInUse(int row) const { return !roster.lastName[row].empty(); }
};

// A grade column back to the settings every new class starts with: weight 1,
// no description, statistics off, Percentage Correct. The points possible
// stay: a column switched back to Points Correct shows them again.
void ResetGradeColumn(GradeColumn& column);
// Every grade column of the class so.
void SetGradeColumnDefaults(Gradebook& book);

}  // namespace mkt
