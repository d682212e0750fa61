#include "grading/grade_distribution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "grading/grade_computation.h"
#include "model/number_text.h"

namespace mkt {
namespace {

struct Entry {
  double value;
  int row;
  std::string text;
  std::string letter;  // "A" to "F", or "" for no letter
};

int LetterBin(const std::string& letter) {
  for (int bin = 0; bin < kLetterBins; ++bin) {
    if (letter == kLetterBinNames[bin]) return bin;
  }
  return kLetterBins - 1;  // a value with no letter (below 0) is no pass
}

std::string StudentName(const Gradebook& book, int row) {
  const std::string& last = book.roster.lastName[row];
  const std::string& first = book.roster.firstName[row];
  if (last.empty() && first.empty()) return "row " + std::to_string(row);
  if (first.empty()) return last;
  if (last.empty()) return first;
  return last + ", " + first;
}

// A right-aligned field's text without its leading blanks.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

template <typename Better>
Extreme FindExtreme(const Gradebook& book, const std::vector<Entry>& entries, Better better) {
  Extreme extreme;
  const Entry* found = nullptr;
  for (const Entry& entry : entries) {
    if (found == nullptr || better(entry.value, found->value)) {
      found = &entry;
      extreme.holders = 1;
    } else if (entry.value == found->value) {
      ++extreme.holders;
    }
  }
  if (found == nullptr) return extreme;
  extreme.value = found->value;
  extreme.text = found->text;
  if (extreme.holders == 1) extreme.name = StudentName(book, found->row);
  return extreme;
}

GradeDistribution Summarize(const Gradebook& book, const std::vector<Entry>& entries) {
  GradeDistribution result;
  result.count = static_cast<int>(entries.size());
  std::vector<double> values;
  values.reserve(entries.size());
  for (const Entry& entry : entries) {
    values.push_back(entry.value);
    ++result.byLetter[LetterBin(entry.letter)];
    ++result.byTenPoints[TenPointBin(entry.value)];
  }
  result.mean = AverageOf(values);
  result.deviation = SampleDeviationOf(values, static_cast<double>(result.mean));
  if (!values.empty()) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    result.median =
        sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
  result.lowest = FindExtreme(book, entries, [](double a, double b) { return a < b; });
  result.highest = FindExtreme(book, entries, [](double a, double b) { return a > b; });
  return result;
}

}  // namespace

int TenPointBin(double value) {
  if (!(value >= 10)) return kTenPointBins - 1;
  if (value >= 90) return 0;
  return kTenPointBins - 1 - static_cast<int>(std::floor(value / 10));
}

GradeDistribution DistributionOfColumn(const Gradebook& book, int page, int column) {
  std::vector<Entry> entries;
  std::vector<double> withIncomplete;
  int incomplete = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string& cell = book.gradeCell[page][row][column];
    if (cell.empty()) continue;
    withIncomplete.push_back(CellValue(cell));
    const std::string letter = LetterForGrade(cell);
    if (letter == "I") {
      ++incomplete;
      continue;
    }
    entries.push_back({CellValue(cell), row, cell, letter});
  }
  GradeDistribution result = Summarize(book, entries);
  result.incomplete = incomplete;
  // The statistics line's own arithmetic, "I" and all.
  result.classAverage = AverageOf(withIncomplete);
  result.classDeviation =
      SampleDeviationOf(withIncomplete, static_cast<double>(result.classAverage));
  return result;
}

GradeDistribution DistributionOfAverages(const Gradebook& book) {
  std::vector<Entry> entries;
  for (int row = 1; row <= kRows; ++row) {
    bool graded = false;
    for (int page = 1; page <= kPages && !graded; ++page) {
      for (int column = 1; column <= kColumns && !graded; ++column) {
        graded = !book.gradeCell[page][row][column].empty();
      }
    }
    if (!graded) continue;
    const float average = book.studentAverage[row];
    // The letter the average column shows, with the same floor; an average
    // of 0 shows no letter there but is an F.
    std::string letter = Trimmed(AverageText(average, kDisplayLetter));
    if (average == 0) letter = "F";
    entries.push_back({static_cast<double>(average), row,
                       Trimmed(StatisticsText(static_cast<double>(average))), letter});
  }
  GradeDistribution result = Summarize(book, entries);
  result.averages = true;
  result.classAverage = result.mean;
  result.classDeviation = result.deviation;
  return result;
}

}  // namespace mkt
