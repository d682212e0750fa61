// Feeds arbitrary bytes to the roster reader as --import-roster reads a file,
// and the same bytes to the grade import over a small class: whatever the
// bytes, the reader keeps at most the bounded number of problem lines, every
// name it takes fits a class file, and every ID fits the side file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exchange/grade_import.h"
#include "exchange/roster_csv.h"
#include "model/field_lengths.h"
#include "storage/student_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const mkt::RosterRead read = mkt::ReadRosterCsv(bytes);
  if (read.problems.size() > mkt::kProblemLines) std::abort();
  if (read.names.size() > static_cast<std::size_t>(mkt::kRows)) std::abort();
  mkt::Gradebook book;
  int row = 0;
  for (const mkt::RosterName& name : read.names) {
    if (name.lastName.empty() || name.lastName.size() > mkt::kNameLength ||
        name.firstName.size() > mkt::kNameLength) {
      std::abort();
    }
    if (!mkt::StudentIdProblem(name.studentId, mkt::kStudentIdLength).empty() ||
        !mkt::StudentIdProblem(name.email, mkt::kEmailLength).empty()) {
      std::abort();
    }
    ++row;
    book.SetLastName(row, name.lastName);
    book.SetFirstName(row, name.firstName);
    book.SetStudentId(row, name.studentId);
    book.SetEmail(row, name.email);
  }
  // The side file of the class read back is the same side file.
  mkt::Gradebook again;
  std::string problem;
  if (!mkt::ReadStudentIds(mkt::StudentIdsText(book), again, problem)) std::abort();
  if (mkt::StudentIdsText(again) != mkt::StudentIdsText(book)) std::abort();

  const mkt::GradeImportResult result = mkt::ImportGrades(book, {bytes, "fuzz.csv", {}});
  if (result.problems.size() > mkt::kProblemLines) std::abort();
  return 0;
}
