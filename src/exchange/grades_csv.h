#pragma once
// The class as a spreadsheet or a learning platform takes it: one CSV record
// per student, the grades as the main screen's grid shows them.

#include <string>

#include "model/gradebook.h"

namespace mkt {

// "Percent", "Points" or "Letter": how a grade column's score type is named
// in the heading; empty for a value a class file may bring that is none of them.
std::string ScoreTypeName(int scoreType);

// The heading of grade number n: its description (or "g" and the number when
// it has none) and the score type in brackets, as UTF-8 ("Quiz 1 (Points)").
std::string GradeHeading(const Gradebook& book, int gradeNumber);

// The whole CSV text (UTF-8, CR LF): "Row", "Last name", "First name",
// "Average", then every grade number that has a description or a grade of a
// student; then one record per student with a last name, in row order, with
// the average and the cells in the class's Grade Display.
std::string GradesCsv(const Gradebook& book);

}  // namespace mkt
