#pragma once
// A student of a file found in the class: by ID, then e-mail address (letter
// case aside), then last and first name (letter case and accents folded).
// One matching for every file that names students: grades and rosters.

#include <string>

#include "model/gradebook.h"

namespace mkt {

// How a file's line names a student; every text UTF-8, any may be empty.
struct StudentKey {
  std::string id;
  std::string email;
  std::string lastName;
  std::string firstName;
};

// The row of the class the key names, 0 for none; how says by what ("ID",
// "e-mail", "name").
int MatchStudent(const Gradebook& book, const StudentKey& key, std::string& how);

// "row 3 Núñez, José": a row of the class as the reports name it.
std::string RowName(const Gradebook& book, int row);

}  // namespace mkt
