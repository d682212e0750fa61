#pragma once
// The class files from the command line, with no terminal: the grades out as
// CSV, a roster in from CSV. Paths, letter case and the reading and writing
// of the class are those of Load File and Save.

#include <string>
#include <vector>

#include "exchange/grade_import.h"
#include "exchange/grades_csv.h"
#include "exchange/roster_merge.h"
#include "model/class_choice.h"
#include "storage/class_files.h"

namespace mkt {

// "path: message (code): reason" for a failure of the file layer, in the
// trap's words and then the system's ("permission denied"), where it gave one.
std::string FailureText(const std::string& path, int code);
// The same for a save; one that failed after its journal was written says
// the system's reason and that the next load finishes it (kLeftForNextLoad).
inline constexpr char kLeftForNextLoad[] = ": the save is finished when the class is next read";
std::string SaveFailureText(const std::string& path, int code, const ClassFilesWrite& write);

// Empty when the three answers are ones the Load File and Save As prompts
// take (subject and class 1 to 8 characters "!" to "z" naming a plain file,
// period 1 to 8); otherwise why not.
std::string ClassChoiceProblem(const ClassChoice& choice);

// The class's grades as CSV (exchange/grades_csv.h). False, with one line
// in problem, when the class cannot be read whole.
bool ExportClassCsv(const std::string& startFolder, const ClassChoice& choice, std::string& csv,
                    std::string& problem);
// The same in a layout; warnings gets what the teacher should know though the
// export is made (in a platform's layout, the students left out or that the
// platform cannot match and what went out as numbers; a student ID file that
// cannot be read).
bool ExportClassCsv(const std::string& startFolder, const ClassChoice& choice, CsvLayout layout,
                    std::string& csv, std::string& problem, std::vector<std::string>& warnings);

// A new class holding the roster of the CSV text, written as Save writes a
// class (both files). Nothing is written, and every reason is in problems,
// when a line cannot be taken or the class already exists; the lines are
// named after csvName ("roster.csv, line 4: ...").
bool ImportRosterCsv(const std::string& startFolder, const ClassChoice& choice,
                     const std::string& csvBytes, const std::string& csvName,
                     std::vector<std::string>& problems);
// The same, with what was guessed about the file in warnings (its text read
// as Windows-1252, its first line taken as a student). The students' IDs and
// e-mail addresses go in the class's side file.
bool ImportRosterCsv(const std::string& startFolder, const ClassChoice& choice, const NamedCsv& csv,
                     std::vector<std::string>& problems, std::vector<std::string>& warnings);

// True when the class's ClassFile is there: a roster then goes into the
// class (MergeRosterCsv) instead of making it.
bool ClassFilePresent(const std::string& startFolder, const ClassChoice& choice);
// A roster from a CSV file into an existing class (exchange/roster_merge.h),
// read, refused and written as ImportGradesCsv does. False, with the reasons
// in problems, when the merge is refused.
bool MergeRosterCsv(const std::string& startFolder, const ClassChoice& choice, const NamedCsv& csv,
                    bool apply, RosterMergeResult& result);

// Grades from a CSV file into an existing class (exchange/grade_import.h).
// Without apply nothing is written; with it the class is written as Save
// writes it, unless a running program holds the class; values that do not
// fit are skipped (result.skipped) and the others written. False, with the
// reasons in problems, when the import is refused.
bool ImportGradesCsv(const std::string& startFolder, const ClassChoice& choice,
                     const GradeImportRequest& request, bool apply, GradeImportResult& result);

}  // namespace mkt
