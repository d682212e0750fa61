/*
 * Finds the gradebook row a file's student belongs to, trying three keys in turn over the whole
 * class, and words a row for reports.
 */
#include "exchange/student_match.h"

#include "codepage/cp437.h"
#include "codepage/letters.h"
#include "exchange/csv.h"
#include "exchange/roster_csv.h"

namespace mkt {

int MatchStudent(const Gradebook& book, const StudentKey& key, std::string& how) {
  const std::string email = UpperAscii(key.email);
  const std::string name = FoldedKey(key.lastName) + "," + FoldedKey(key.firstName);
  for (int r = 1; r <= kRows; ++r) {
    // An empty ID is skipped, or it would match the first row without one. Each pass covers the
    // class before the next begins, so an ID in row 30 beats a name in row 2.
    if (book.RowInUse(r) && !key.id.empty() && book.StudentId(r) == key.id) {
      how = "ID";
      return r;
    }
  }
  for (int r = 1; r <= kRows; ++r) {
    if (book.RowInUse(r) && !email.empty() && UpperAscii(book.Email(r)) == email) {
      how = "e-mail";
      return r;
    }
  }
  for (int r = 1; r <= kRows; ++r) {
    if (book.RowInUse(r) && !key.lastName.empty() &&
        FoldedKey(Cp437ToUtf8(book.LastName(r))) + "," +
                FoldedKey(Cp437ToUtf8(book.FirstName(r))) ==
            name) {
      how = "name";
      return r;
    }
  }
  return 0;
}

std::string RowName(const Gradebook& book, int row) {
  const std::string last = Cp437ToUtf8(Trimmed(book.LastName(row)));
  const std::string first = Cp437ToUtf8(Trimmed(book.FirstName(row)));
  return "row " + std::to_string(row) + " " + (first.empty() ? last : last + ", " + first);
}

}  // namespace mkt
