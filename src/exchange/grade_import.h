#pragma once
// Grades brought into a class from a learning platform's CSV (a gradebook
// export, a quiz's results): the students matched by ID, then e-mail address,
// then last and first name; the file's columns matched to grade numbers by
// their descriptions. Works on a Gradebook in memory; exchange/class_exchange.h
// reads and writes the class.

#include <string>
#include <utility>
#include <vector>

#include "model/gradebook.h"

namespace mkt {

struct GradeImportRequest {
  std::string csvBytes;
  std::string csvName;  // names the file in the problems ("quiz.csv, line 4: ...")
  // Headings the teacher gave a grade number for (--column g9="Quiz 3").
  std::vector<std::pair<int, std::string>> columns;
};

struct GradeImportResult {
  std::vector<std::string> report;    // what is or would be changed, and what was not matched
  std::vector<std::string> problems;  // why nothing may be written
  std::size_t moreProblems = 0;       // problem lines past the first kProblemLines
  std::vector<std::string> warnings;  // what was guessed about the file
  int grades = 0;                     // cells that change
  int overwritten = 0;                // of those, cells that held a grade
  int noGrade = 0;                    // cells the file leaves without a grade ("-" or empty)
  int skipped = 0;                    // values that do not fit their column, left out
  bool leftForNextLoad = false;       // a save failed part-way: the next load finishes it
};

// Puts the file's grades into book (a grade column without a description
// takes the heading of the file's column, at most 20 characters) and says what
// changed. "-" and the empty text are no grade: the cell stays as it is. A
// value that does not fit its column (a number over 4 characters, a letter in
// a percentage column, a number in a letter column other than a letter's
// percentage) is named in the report and skipped; the others still go in.
// Students and columns the file has and the class has not are only reported.
GradeImportResult ImportGrades(Gradebook& book, const GradeImportRequest& request);

// "g9" into 9; 0 for anything else.
int GradeNumberOf(const std::string& text);

}  // namespace mkt
