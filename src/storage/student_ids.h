#pragma once
// The side file of a class that holds each student's ID and e-mail address at
// a learning platform ("ALG1.ID3" beside "ALG1.GP3", its backup "ALG1.IB3"),
// and what a reader of the class files would count otherwise: the excused
// cells, the withdrawn students and the categories. The class files never
// hold them. A first line, then one line per row that has an ID or e-mail:
// the row, a tab, the ID, a tab, the e-mail address (UTF-8, LF). A class with
// any of the other three has the second version of the first line and after
// the IDs, their fields parted by tabs:
//   excused    row  grade numbers ("1,9-11")
//   withdrawn  row
//   category   index (1..8)  weight  drop lowest  grade numbers  name
// A class with none of them is written in the first version, as before.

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
// True when the class has an excused cell, a withdrawn student or a category.
bool AnyTermData(const Gradebook& book);

// The side file's bytes.
std::string StudentIdsText(const Gradebook& book);
// Those of a class with no IDs and no term data (a new class's).
std::string EmptyStudentIdsText();

// Empty when the text can be an ID or e-mail address of the side file (at most
// the length, no control character); otherwise why not.
std::string StudentIdProblem(const std::string& text, std::size_t maxLength);

// Sets every row's ID and e-mail address, the excused and withdrawn marks and
// the categories from the side file's bytes (what it does not name is none;
// an excused mark on a cell the class files give a grade is left out: the
// grade was typed since). False, with the first damaged line and what is
// wrong with it in problem, for bytes that are not a whole side file: every
// good line is still read, but bytes that are no side file at all (a foreign
// first line, nothing) leave book untouched.
bool ReadStudentIds(const std::string& text, Gradebook& book, std::string& problem);

// Every row's ID and e-mail address emptied.
void ClearStudentIds(Gradebook& book);
// Every excused and withdrawn mark and category taken away.
void ClearTermData(Gradebook& book);

}  // namespace mkt
