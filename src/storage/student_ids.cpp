#include "storage/student_ids.h"

#include <array>
#include <charconv>

#include "codepage/utf8.h"

namespace mkt {
namespace {

// One row's line of the side file.
struct StudentIdsLine {
  bool seen = false;
  std::string id;
  std::string email;
};

constexpr char kFirstLine[] = "marktally student ids 1";

bool WellFormedUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(text).substr(i));
    if (character.kind != Utf8Character::kWhole) return false;
    if (character.codePoint < 0x20 || (character.codePoint >= 0x7F && character.codePoint < 0xA0)) {
      return false;
    }
    i += character.length;
  }
  return true;
}

}  // namespace

bool AnyStudentIds(const Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    if (book.RowHasIds(row)) return true;
  }
  return false;
}

std::string StudentIdsText(const Gradebook& book) {
  std::string text = std::string(kFirstLine) + "\n";
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowHasIds(row)) continue;
    text += std::to_string(row) + "\t" + book.StudentId(row) + "\t" + book.Email(row) + "\n";
  }
  return text;
}

std::string StudentIdProblem(const std::string& text, std::size_t maxLength) {
  if (text.size() > maxLength) return "longer than " + std::to_string(maxLength) + " bytes";
  if (!WellFormedUtf8(text)) return "not UTF-8 text";
  return "";
}

namespace {

// What is wrong with one line of the side file after its first, or empty
// for a line that holds a row's ID and e-mail address (set in ids).
std::string LineProblem(const std::string& content, std::array<StudentIdsLine, kRows + 1>& ids) {
  const std::size_t tab1 = content.find('\t');
  const std::size_t tab2 = tab1 == std::string::npos ? tab1 : content.find('\t', tab1 + 1);
  if (tab2 == std::string::npos || content.find('\t', tab2 + 1) != std::string::npos) {
    return "not row, ID and e-mail";
  }
  int row = 0;
  const char* first = content.data();
  const auto [rowEnd, error] = std::from_chars(first, first + tab1, row);
  if (error != std::errc{} || rowEnd != first + tab1 || row < 1 || row > kRows || ids[row].seen) {
    return "no row of the class, or a row named twice";
  }
  StudentIdsLine line{true, content.substr(tab1 + 1, tab2 - tab1 - 1), content.substr(tab2 + 1)};
  if (!StudentIdProblem(line.id, kStudentIdLength).empty() ||
      !StudentIdProblem(line.email, kEmailLength).empty()) {
    return "an ID or e-mail address the class cannot hold";
  }
  ids[row] = std::move(line);
  return "";
}

}  // namespace

bool ReadStudentIds(const std::string& text, Gradebook& book, std::string& problem) {
  std::array<StudentIdsLine, kRows + 1> ids;
  std::size_t pos = 0;
  int line = 0;
  while (pos < text.size()) {
    ++line;
    const std::size_t end = text.find('\n', pos);
    const std::string where = "line " + std::to_string(line) + ": ";
    std::string why;
    if (end == std::string::npos) {
      why = "cut short";
    } else if (line == 1) {
      if (text.compare(pos, end - pos, kFirstLine) != 0) {
        problem = where + "not a student ID file";
        return false;
      }
    } else {
      why = LineProblem(text.substr(pos, end - pos), ids);
    }
    // A damaged line is named and passed over; the good lines still count.
    if (!why.empty() && problem.empty()) problem = where + why;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  if (line == 0) {
    problem = "line 1: empty";
    return false;
  }
  for (int row = 1; row <= kRows; ++row) {
    book.SetStudentId(row, ids[row].id);
    book.SetEmail(row, ids[row].email);
  }
  return problem.empty();
}

void ClearStudentIds(Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    book.SetStudentId(row, "");
    book.SetEmail(row, "");
  }
}

}  // namespace mkt
