#pragma once
// How a grade column, or the students' averages, are spread: counts by letter
// and by ten points, and the figures a teacher reads first. Pure: reads the
// Gradebook and changes nothing in it.

#include <array>
#include <string>

#include "model/gradebook.h"

namespace mkt {

// Bins in the order they are shown: A first, 90-100 first.
inline constexpr int kLetterBins = 5;
inline constexpr int kTenPointBins = 10;
inline constexpr std::array<const char*, kLetterBins> kLetterBinNames{"A", "B", "C", "D", "F"};
inline constexpr std::array<const char*, kTenPointBins> kTenPointBinNames{
    "90-100", "80-89", "70-79", "60-69", "50-59", "40-49", "30-39", "20-29", "10-19", "0-9"};

// The lowest or the highest value and who holds it.
struct Extreme {
  double value = 0;
  std::string text;  // a grade as its cell holds it, an average with one decimal
  int holders = 0;   // students holding exactly this value
  std::string name;  // "Last, First" when one student holds it, else empty
};

struct GradeDistribution {
  bool averages = false;  // the students' averages, not a grade column
  int count = 0;          // grades that count below ("I" left out)
  int incomplete = 0;     // "I" cells
  int excused = 0;        // excused cells, which count nowhere else
  std::array<int, kLetterBins> byLetter{};
  std::array<int, kTenPointBins> byTenPoints{};
  float mean = 0;  // over the counted grades
  double median = 0;
  double deviation = 0;
  // The statistics line's figures, which count each "I" as 0: the same as
  // mean and deviation when the column has no "I".
  float classAverage = 0;
  double classDeviation = 0;
  Extreme lowest;
  Extreme highest;
};

// Which ten-point bin (0 for 90-100, 9 for 0-9) a value falls in: its value
// rounded down, anything above 100 in 90-100, anything below 0 in 0-9.
int TenPointBin(double value);

// The column (page 1..6, column 1..8) as its cells hold it; a Points Correct
// column is read as the percentages the grid shows. Withdrawn students are
// left out, here and in the averages.
GradeDistribution DistributionOfColumn(const Gradebook& book, int page, int column);
// The averages of the students with at least one grade that counts in them.
GradeDistribution DistributionOfAverages(const Gradebook& book);

// The text without its leading blanks, as a figure is shown.
std::string WithoutLeadingBlanks(const std::string& text);

}  // namespace mkt
