#pragma once
// The class as a spreadsheet or a learning platform takes it: one CSV record
// per student, the grades as the teacher typed them (points as points).

#include <string>
#include <vector>

#include "model/gradebook.h"

namespace mkt {

// The layouts of the export: the program's own, and the gradebook imports of
// two learning platforms.
enum class CsvLayout { kGeneric, kMoodle, kCanvas };

// "Percent", "Points" or "Letter": how a grade column's score type is named
// in the heading; empty for a value a class file may bring that is none of them.
std::string ScoreTypeName(int scoreType);

// The name of grade number n: its description, or "g" and the number when it
// has none (UTF-8).
std::string GradeName(const Gradebook& book, int gradeNumber);

// The heading of grade number n: its name and the score type in brackets, a
// points column with its points possible ("Quiz 1 (Percent)", "Essay (40
// points)").
std::string GradeHeading(const Gradebook& book, int gradeNumber);

// The cell of a student in grade number n as it goes out: the points typed in
// a points column, the letter in a letter column (and, with displayLetters, in
// every column when the class shows letters), the percentage otherwise; "I"
// stays "I", an excused cell is "EX".
std::string ExportedGrade(const Gradebook& book, int row, int gradeNumber,
                          bool displayLetters = true);

// True when grade number n has a description or a grade of a student.
bool GradeColumnInUse(const Gradebook& book, int gradeNumber);

// The whole CSV text (UTF-8, CR LF), one record per student with a last name,
// in row order. kGeneric: "Row", "Last name", "First name", "Average", then
// every grade number in use under GradeHeading; a withdrawn student's average
// is "W". kMoodle: "First name", "Last name", "ID number", "Email address",
// then the grades under their names. kCanvas: "Student" ("Last, First"),
// "ID", "SIS User ID", "SIS Login ID", "Section", then the grades under their
// names, after a "Points Possible" record. The platforms' layouts take
// numbers only: points as points, percentages as numbers whatever the class
// shows, a letter as its stored percentage, "I" as 0; they leave withdrawn
// students out, and an excused cell empty (Moodle) or "EX" (Canvas).
std::string GradesCsv(const Gradebook& book, CsvLayout layout = CsvLayout::kGeneric);

// What the teacher should know of an export in a platform's layout: a line
// for each withdrawn student it leaves out, one for what it turned into
// numbers (letters, "I"), and one naming the students the platform cannot
// match by an ID (Moodle: no ID number or e-mail; Canvas: no SIS User ID).
std::vector<std::string> PlatformExportNotes(const Gradebook& book, CsvLayout layout);

}  // namespace mkt
