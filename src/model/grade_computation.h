#pragma once
// The arithmetic of the gradebook: student and class averages, the standard
// deviation, percentages from points and the two letter scales. Pure
// computations on the Gradebook; nothing here draws or asks.

#include <optional>
#include <span>
#include <string>

#include "model/gradebook.h"
#include "numbers/number_text.h"

namespace mkt {

// Weighted average of the row's non-empty cells over all 48 grade numbers
// (an excused cell is empty). While a category holds a grade number, the
// average goes by category instead: Σ(category weight × category average) /
// Σ(category weight) over the categories in which the student has a counted
// grade, each category's average weighted by the column weights over its
// cells less the lowest "Drop lowest" ones; grade numbers in no category are
// then left out.
void UpdateStudentAverage(Gradebook& book, int row);
// Plain average of the column's non-empty cells over the 40 rows, withdrawn
// students left out.
void UpdateClassAverage(Gradebook& book, int page, int column);
// Sample standard deviation of the column around its stored class average,
// over the same cells.
void UpdateStdDeviation(Gradebook& book, int page, int column);
// The row's cells that Drop lowest leaves out of its average (none without
// categories); of equal percentages the higher grade number is left out.
GradeNumberSet DroppedGrades(const Gradebook& book, int row);
// The student's average in category index (1..8): the column weights over
// its counted cells less those Drop lowest leaves out; none when the student
// has no counted cell in it.
std::optional<double> StudentCategoryAverage(const Gradebook& book, int row, int index);
// True when a cell of the row counts in its average: any non-empty one, or,
// with categories, one in a category.
bool HasAverage(const Gradebook& book, int row);
// The two figures of the statistics line over any list of values, so every
// view of a column shows the same digits: the plain average as the class
// average keeps it (single precision; 0 for no value), and the sample
// standard deviation around a mean (0 for fewer than two values).
float AverageOf(std::span<const double> values);
double SampleDeviationOf(std::span<const double> values, double mean);

// For a class just loaded or cleared: every column with statistics on gets
// its deviation computed, every other one 0, so no figure of the class
// before stays on the statistics line.
void RecomputeStdDeviations(Gradebook& book);
// Every student average, class average and deviation from the stored data.
void RecomputeAllFigures(Gradebook& book);

// The whole percentage (floored) that the points stand for, as text: 100 x
// points / points possible, the points taken as typed (17.5 of 20 is 87),
// the points possible as a whole number. Empty when the points are empty or
// the points possible round to 0.
std::string PercentFromPoints(const std::string& points, const std::string& pointsPossible);

// "", "I", "F", "D", "C", "B" or "A" for a cell text or an average's text.
std::string LetterForGrade(const std::string& text);
// The same for a grade's value: "" below 0, else "F" to "A".
const char* LetterForValue(double value);

// What a grade cell shows on the grid and prints in the reports: its text,
// or its letter in letter display; "EX" for an excused cell.
std::string ShownGrade(const std::string& cell, bool excused, int gradeDisplay);

// What the average column shows: up to 3 characters, empty for exactly 0.
std::string AverageText(float average, int gradeDisplay);

}  // namespace mkt
