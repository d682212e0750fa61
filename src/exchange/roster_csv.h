#pragma once
// A roster brought in from a CSV file of names: last name and first name
// (or one "Name" column, "Last, First"), with the students' IDs and e-mail
// addresses where the file has them, UTF-8 (a byte order mark is allowed) or
// else Windows-1252, turned into the texts a class holds.

#include <string>
#include <vector>

#include "model/gradebook.h"

namespace mkt {

// At most this many problem lines are kept; the rest are only counted.
inline constexpr std::size_t kProblemLines = 20;

struct RosterName {
  int line = 0;           // where the record starts in the file
  std::string lastName;   // code page 437
  std::string firstName;  // code page 437
  std::string studentId;  // UTF-8, may be empty
  std::string email;      // UTF-8, may be empty
};

struct RosterRead {
  std::vector<RosterName> names;
  // One text for each line that cannot be taken, "line N: why" (the first
  // kProblemLines; moreProblems counts the others); the roster is only good
  // when there are none.
  std::vector<std::string> problems;
  std::size_t moreProblems = 0;
  // What was guessed about the file, for standard error: its text read as
  // Windows-1252, its first line taken as a student.
  std::vector<std::string> warnings;
};

// The text of a CSV file as UTF-8: a byte order mark goes; bytes that are no
// UTF-8 are read as Windows-1252 (windows1252 is then set).
std::string CsvFileText(const std::string& bytes, bool& windows1252);

// The separator of a CSV text: "," unless the first line has none but a ";"
// or a tab.
char SeparatorOf(const std::string& text);

// A heading or name compared as a teacher reads it: letters without their
// accents, in capitals, blanks, "-", "_" and "." left out.
std::string FoldedKey(const std::string& utf8);

// What a heading of a roster or grade file stands for.
enum class RosterColumn { kNone, kLast, kFirst, kName, kId, kEmail };
// The column for a heading (English, German, Spanish, French, Portuguese);
// rank tells which ID heading wins when a file has several (lower first).
RosterColumn RosterColumnOf(const std::string& heading, int& rank);

// "Last, First" (or "First Last" without a comma) cut into its two names at
// the last comma, so "Smith, Jr, Ann" is Ann of the family "Smith, Jr" and
// "Smith, Jr," has no first name.
void SplitFullName(const std::string& name, std::string& lastName, std::string& firstName);

// A gradebook export's first field of the line under its heading that gives
// each column's points possible ("Points Possible", blanks before it or not).
bool IsPointsPossible(const std::string& field);

// The names of a CSV file's bytes. A first record with a heading of a name
// column tells the columns (letter case, accents, blanks, "-" and "_" aside;
// "Last name", "Surname", "Nachname", "Apellidos", "Nom", "Sobrenome", "Name"
// and the like, with "ID number", "Student ID", "Email address" ...); without
// one the first column is the last name and the second the first name, and a
// warning says so. Blank records, a gradebook export's "Points Possible" line
// and its test student ("Student, Test") are skipped, each with a warning;
// fields lose the blanks around them; a name over 15 characters is cut to
// its first 15, with a warning. Refused: a name code page 437 cannot hold (or with a control
// character or a double quote, which a class file cannot keep), a first name
// without a last name, an ID or e-mail address
// the side file cannot hold, every student after the 40th, and a file with
// no student at all.
RosterRead ReadRosterCsv(const std::string& bytes);

}  // namespace mkt
