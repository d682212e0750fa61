#pragma once
// A roster brought into a class that exists: each student of the file found
// in the class (exchange/student_match.h), the IDs and e-mail addresses it
// lacks or has wrong filled in, the students the class lacks added after its
// last row. A student of the class the file does not name is only listed:
// the roster never removes anyone. Works on a Gradebook in memory;
// exchange/class_exchange.h reads and writes the class.

#include <string>
#include <vector>

#include "model/gradebook.h"

namespace mkt {

// A CSV file's bytes and the name it goes by in the messages ("r.csv, line 4: ...").
struct NamedCsv {
  std::string bytes;
  std::string name;
};

struct RosterMergeResult {
  std::vector<std::string> report;    // what is or would be changed, and who is not in the file
  std::vector<std::string> problems;  // why nothing may be written
  std::size_t moreProblems = 0;       // problem lines past the first kProblemLines
  std::vector<std::string> warnings;  // what was guessed about the file
  int changes = 0;                    // students added, IDs and e-mail addresses set
  bool idsChanged = false;            // some ID or e-mail address is among the changes
  bool leftForNextLoad = false;       // a save failed part-way: the next load finishes it
};

// Puts the file's roster into book and says what changed. A file that cannot
// be read as a roster, or new students who would take a row past the 40th,
// are problems; book must then not be written.
RosterMergeResult MergeRoster(Gradebook& book, const NamedCsv& csv);

}  // namespace mkt
