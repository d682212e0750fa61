#pragma once
// A roster brought in from a CSV file of names: last name and first name,
// UTF-8 (a byte order mark is allowed), turned into the code page 437 texts
// a class holds.

#include <string>
#include <vector>

#include "model/gradebook.h"

namespace mkt {

struct RosterName {
  int line = 0;           // where the record starts in the file
  std::string lastName;   // code page 437
  std::string firstName;  // code page 437
};

struct RosterRead {
  std::vector<RosterName> names;
  // One text for each line that cannot be taken, "line N: why"; the roster
  // is only good when there are none.
  std::vector<std::string> problems;
};

// The names of a CSV text. A first record with a field called "Last name"
// or "First name" (letter case, blanks, "-" and "_" aside; "Surname" and
// "Given name" too) is the heading and tells the columns; without one the
// first column is the last name and the second the first name. A file whose
// first line has no comma but a ";" or a tab is split at that. Blank records
// are skipped; names lose the blanks around them. Refused: a name code page
// 437 cannot hold (or with a control character or a double quote, which a
// class file cannot keep), a name over 15 characters, a first name without
// a last name, and every student after the 40th.
RosterRead ReadRosterCsv(const std::string& bytes);

}  // namespace mkt
