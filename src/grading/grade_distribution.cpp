/*
 * Works out how the values of one grade column, or of the students' averages, are spread.
 * DistributionOfColumn and DistributionOfAverages each fill an Entries list in row order, without
 * the withdrawn students, and pass it to Summarize for the bins, mean, deviation, median and
 * extremes. They differ in the two callbacks they hand over: one gives the letter of a value, the
 * other the text of a row.
 */
#include "grading/grade_distribution.h"

#include <algorithm>
#include <cmath>

#include "model/grade_computation.h"
#include "numbers/number_text.h"

namespace mkt {
namespace {

struct Entry {
  double value;
  int row;
};

// The values that count, in row order; fixed size, as a class is.
struct Entries {
  // Both arrays hold the same number at the same index: value is the plain run that the mean and
  // the sort need, entry keeps the row with it. Only the first count places are set, and Add does
  // not check for room, so a row may be added once at most.
  std::array<Entry, kRows> entry;
  std::array<double, kRows> value;
  int count = 0;
  void Add(double v, int row) {
    entry[count] = {v, row};
    value[count] = v;
    ++count;
  }
  std::span<const double> Values() const { return {value.data(), static_cast<std::size_t>(count)}; }
};

int LetterBin(const char* letter) {
  for (int bin = 0; bin < kLetterBins; ++bin) {
    if (letter[0] == kLetterBinNames[bin][0]) return bin;
  }
  return kLetterBins - 1;  // a value with no letter (below 0) is no pass
}

std::string StudentName(const Gradebook& book, int row) {
  const std::string& last = book.LastName(row);
  const std::string& first = book.FirstName(row);
  if (last.empty() && first.empty()) return "row " + std::to_string(row);
  if (first.empty()) return last;
  if (last.empty()) return first;
  return last + ", " + first;
}

// A right-aligned field's text without its leading blanks.
template <typename Better, typename TextOf>
Extreme FindExtreme(const Gradebook& book, const Entries& entries, Better better, TextOf textOf) {
  Extreme extreme;
  const Entry* found = nullptr;
  for (int i = 0; i < entries.count; ++i) {
    const Entry& entry = entries.entry[i];
    // The strict comparison keeps the first row among equals, and holders starts again at 1 with
    // each new best: for the highest of 70, 95, 95 it ends at 2, so no name is filled in.
    if (found == nullptr || better(entry.value, found->value)) {
      found = &entry;
      extreme.holders = 1;
    } else if (entry.value == found->value) {
      ++extreme.holders;
    }
  }
  if (found == nullptr) return extreme;
  extreme.value = found->value;
  extreme.text = textOf(found->row);
  if (extreme.holders == 1) extreme.name = StudentName(book, found->row);
  return extreme;
}

// letterOf gives the letter of a value as the view shows it.
template <typename LetterOf, typename TextOf>
GradeDistribution Summarize(const Gradebook& book, const Entries& entries, LetterOf letterOf,
                            TextOf textOf) {
  GradeDistribution result;
  result.count = entries.count;
  for (int i = 0; i < entries.count; ++i) {
    const double value = entries.value[i];
    ++result.byLetter[LetterBin(letterOf(value))];
    ++result.byTenPoints[TenPointBin(value)];
  }
  result.mean = AverageOf(entries.Values());
  result.deviation = SampleDeviationOf(entries.Values(), static_cast<double>(result.mean));
  if (entries.count > 0) {
    // Sorts a copy, and only its filled part, as entries must stay in row order.
    std::array<double, kRows> sorted = entries.value;
    std::sort(sorted.begin(), sorted.begin() + entries.count);
    // For 60, 70, 80, 90 middle is 2 and the median (70 + 80) / 2 = 75; for three values middle is
    // 1, the centre one.
    const int middle = entries.count / 2;
    result.median =
        entries.count % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
  result.lowest = FindExtreme(
      book, entries, [](double a, double b) { return a < b; }, textOf);
  result.highest = FindExtreme(
      book, entries, [](double a, double b) { return a > b; }, textOf);
  return result;
}

}  // namespace

int TenPointBin(double value) {
  // Written as a negation so that NaN ends here too and never reaches the cast below.
  if (!(value >= 10)) return kTenPointBins - 1;
  if (value >= 90) return 0;
  // 87.5 gives 9 - 8 = 1, the bin for 80-89.
  return kTenPointBins - 1 - static_cast<int>(std::floor(value / 10));
}

GradeDistribution DistributionOfColumn(const Gradebook& book, int page, int column) {
  Entries entries;
  // The statistics line's own list: every non-empty cell, "I" as 0.
  std::array<double, kRows> withIncomplete;
  std::size_t cells = 0;
  int incomplete = 0;
  int excused = 0;
  for (int row = 1; row <= kRows; ++row) {
    // Tested first, so a withdrawn student adds to no count, not even the excused one.
    if (book.Withdrawn(row)) continue;
    if (book.Excused(page, row, column)) ++excused;
    const std::string& cell = book.Grade(page, row, column);
    if (cell.empty()) continue;
    const double value = CellValue(cell);
    // For 80, 90 and "I" the entries hold two values with mean 85, while this list holds three and
    // averages 170 / 3 = 56.67.
    withIncomplete[cells++] = value;
    if (cell == "I") {
      ++incomplete;
    } else {
      entries.Add(value, row);
    }
  }
  GradeDistribution result = Summarize(book, entries, LetterForValue,
                                       [&](int row) { return book.Grade(page, row, column); });
  result.incomplete = incomplete;
  result.excused = excused;
  const std::span<const double> all(withIncomplete.data(), cells);
  result.classAverage = AverageOf(all);
  result.classDeviation = SampleDeviationOf(all, static_cast<double>(result.classAverage));
  return result;
}

GradeDistribution DistributionOfAverages(const Gradebook& book) {
  Entries entries;
  for (int row = 1; row <= kRows; ++row) {
    // Without the HasAverage test, a stored 0 that only means "no grades" would be counted in the
    // lowest bins.
    if (!book.Withdrawn(row) && HasAverage(book, row)) {
      entries.Add(static_cast<double>(book.studentAverage[row]), row);
    }
  }
  // The letters of the average column: the average floored first.
  GradeDistribution result = Summarize(
      book, entries, [](double value) { return LetterForValue(std::floor(value)); },
      [&](int row) {
        return WithoutLeadingBlanks(StatisticsText(static_cast<double>(book.studentAverage[row])));
      });
  result.averages = true;
  result.classAverage = result.mean;
  result.classDeviation = result.deviation;
  return result;
}

std::string WithoutLeadingBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

}  // namespace mkt
