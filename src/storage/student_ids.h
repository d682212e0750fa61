#pragma once
// The side file of a class that holds each student's ID and e-mail address at
// a learning platform ("ALG1.ID3" beside "ALG1.GP3", its backup "ALG1.IB3"):
// the class files never hold them. A first line, then one line per row that
// has either: the row, a tab, the ID, a tab, the e-mail address (UTF-8, LF).

#include <string>

#include "model/gradebook.h"
#include "storage/class_format.h"

namespace mkt {

inline constexpr int kStudentIdLength = 64;
inline constexpr int kEmailLength = 254;

inline std::string StudentIdsFileName(const std::string& classFilePath, char period) {
  return CompanionName(classFilePath, period, ".ID");
}
inline std::string StudentIdsBackupName(const std::string& classFilePath, char period) {
  return CompanionName(classFilePath, period, ".IB");
}

// True when a row of the class has an ID or an e-mail address.
bool AnyStudentIds(const Gradebook& book);

// The side file's bytes.
std::string StudentIdsText(const Gradebook& book);

// Empty when the text can be an ID or e-mail address of the side file (at most
// the length, no control character); otherwise why not.
std::string StudentIdProblem(const std::string& text, std::size_t maxLength);

// Sets every row's ID and e-mail address from the side file's bytes (rows it
// does not name have none). False, with the first damaged line and what is
// wrong with it in problem, for bytes that are not a whole side file: every
// good line is still read, but bytes that are no side file at all (a foreign
// first line, nothing) leave book untouched.
bool ReadStudentIds(const std::string& text, Gradebook& book, std::string& problem);

// Every row's ID and e-mail address emptied.
void ClearStudentIds(Gradebook& book);

}  // namespace mkt
