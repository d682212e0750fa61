/*
 * Merges the lines of a roster CSV into a gradebook held in memory and reports line by line what
 * happened. The rows in use are noted first; then each line is matched against the book as it
 * stands, students added by earlier lines included, and either corrects a row's ID and e-mail
 * address, adds a row, or is left out as a repeat. Problems end the merge before the first line is
 * taken or, when rows run out, after the last one; the closing summary is then not written.
 */
#include "exchange/roster_merge.h"

#include <map>
#include <set>

#include "codepage/cp437.h"
#include "codepage/letters.h"
#include "exchange/roster_csv.h"
#include "exchange/student_match.h"

namespace mkt {
namespace {

std::string NameOf(const RosterName& name) {
  const std::string last = Cp437ToUtf8(name.lastName);
  return name.firstName.empty() ? last : last + ", " + Cp437ToUtf8(name.firstName);
}

// "ID S-1 -> S-2" for a text the file changes, "ID S-2" for one it fills in;
// empty when the file leaves it as it is (an empty field never clears one).
std::string Correction(const char* what, const std::string& before, const std::string& after,
                       bool sameIgnoringCase) {
  if (after.empty() || before == after) return "";
  // An address that differs only in ASCII letter case counts as the same, so it is neither
  // rewritten nor reported; IDs are passed false and must match exactly.
  if (sameIgnoringCase && UpperAscii(before) == UpperAscii(after)) return "";
  return std::string(what) + " " + (before.empty() ? "" : before + " -> ") + after;
}

class Merger {
 public:
  Merger(Gradebook& book, const NamedCsv& csv, RosterMergeResult& result)
      : book_(book), csv_(csv), result_(result) {}

  void Run() {
    RosterRead roster = ReadRosterCsv(csv_.bytes);
    for (const std::string& warning : roster.warnings) {
      result_.warnings.push_back(csv_.name + ", " + warning);
    }
    for (const std::string& problem : roster.problems) Problem(problem);
    result_.moreProblems += roster.moreProblems;
    // A roster with reading problems stops here, while the book is still untouched.
    if (!result_.problems.empty()) return;
    for (int row = 1; row <= kRows; ++row) {
      if (book_.RowInUse(row)) {
        inClass_.insert(row);
        // Rows are visited in ascending order, so this ends as the highest row in use. Gaps below
        // it are not refilled, and an empty class leaves 0, which makes the first new row 1.
        lastRow_ = row;
      }
    }
    for (const RosterName& name : roster.names) Take(name);
    // The lines that did fit have already changed the book by now, so the caller has to drop it
    // rather than write it.
    if (!result_.problems.empty()) return;
    int missing = 0;
    for (int row : inClass_) {
      if (lineOfRow_.count(row) != 0) continue;
      ++missing;
      result_.report.push_back("not in the file: " + RowName(book_, row) + " (kept)");
    }
    result_.report.push_back(std::to_string(roster.names.size()) +
                             " students in the file: " + std::to_string(matched_) + " matched, " +
                             std::to_string(added_) + " new, " + std::to_string(corrected_) +
                             " with an ID or e-mail address to write; " + std::to_string(missing) +
                             " of the class not in the file");
  }

 private:
  void Problem(const std::string& text) {
    if (result_.problems.size() < kProblemLines) {
      result_.problems.push_back(csv_.name + ", " + text);
    } else {
      ++result_.moreProblems;
    }
  }

  void Take(const RosterName& name) {
    const std::string where = "line " + std::to_string(name.line);
    std::string how;
    const int row = MatchStudent(
        book_,
        {name.studentId, name.email, Cp437ToUtf8(name.lastName), Cp437ToUtf8(name.firstName)}, how);
    if (row == 0) {
      Add(name, where);
      return;
    }
    if (const auto seen = lineOfRow_.find(row); seen != lineOfRow_.end()) {
      result_.report.push_back(where + ": " + RowName(book_, row) + " is line " +
                               std::to_string(seen->second) + "'s: left out");
      return;
    }
    lineOfRow_[row] = name.line;
    ++matched_;
    const std::string changes = SetIds(row, name);
    if (!changes.empty()) ++corrected_;
    result_.report.push_back(where + ": " + RowName(book_, row) + " (by " + how + ")" +
                             (changes.empty() ? "" : ": " + changes));
  }

  // A student the class lacks, in the row after the class's last.
  void Add(const RosterName& name, const std::string& where) {
    // Counts up even when the row does not fit: with 39 as the last row, three new students give
    // row 40 and then problems naming rows 41 and 42.
    const int row = ++lastRow_;
    if (row > kRows) {
      Problem(where + ": new student \"" + NameOf(name) + "\" would be row " + std::to_string(row) +
              ": more than " + std::to_string(kRows) + " students");
      return;
    }
    lineOfRow_[row] = name.line;
    ++added_;
    ++result_.changes;
    book_.SetLastName(row, name.lastName);
    book_.SetFirstName(row, name.firstName);
    const std::string ids = SetIds(row, name);
    result_.report.push_back(where + ": " + RowName(book_, row) + " (new)" +
                             (ids.empty() ? "" : ": " + ids));
  }

  // The file's ID and e-mail address into the row where they differ; what changed.
  std::string SetIds(int row, const RosterName& name) {
    const std::string id = Correction("ID", book_.StudentId(row), name.studentId, false);
    const std::string email = Correction("e-mail", book_.Email(row), name.email, true);
    if (!id.empty()) book_.SetStudentId(row, name.studentId);
    if (!email.empty()) book_.SetEmail(row, name.email);
    if (id.empty() && email.empty()) return "";
    result_.idsChanged = true;
    // Add has already counted a new row, so only rows in use before the file count here, and just
    // once when both ID and address change.
    if (inClass_.count(row) != 0) ++result_.changes;
    return id.empty() ? email : email.empty() ? id : id + ", " + email;
  }

  Gradebook& book_;
  const NamedCsv& csv_;
  RosterMergeResult& result_;
  std::set<int> inClass_;  // the rows in use before the file
  std::map<int, int> lineOfRow_;
  int lastRow_ = 0;
  int matched_ = 0;
  int added_ = 0;
  int corrected_ = 0;
};

}  // namespace

RosterMergeResult MergeRoster(Gradebook& book, const NamedCsv& csv) {
  RosterMergeResult result;
  Merger(book, csv, result).Run();
  return result;
}

}  // namespace mkt
