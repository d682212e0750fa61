/*
 * Writes a class's student IDs, e-mail addresses, excused cells, withdrawn rows and grade
 * categories as tab-separated lines of text, and reads them back. Writing goes straight from the
 * class to the text. Reading goes through a SideFileContent: each line is checked and gathered
 * there, and the class is set in one pass once the lines are done. A damaged line is passed over
 * while the good ones still count, so a false result from reading can come with a class that has
 * been changed.
 */
#include "storage/student_ids.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "model/field_lengths.h"

namespace mkt {
namespace {

// One row's line of the side file.
struct StudentIdsLine {
  // Tells a row already named from one not named yet, which empty texts cannot, so a second line
  // for the row is refused.
  bool seen = false;
  std::string id;
  std::string email;
};

// Everything the side file's lines hold, gathered before any of it goes
// into the class.
struct SideFileContent {
  // Rows, and the categories below, are counted from 1 as in the class; element 0 stays unused.
  std::array<StudentIdsLine, kRows + 1> ids;
  std::array<GradeNumberSet, kRows + 1> excused;
  // Kept apart from the set, since an empty set does not show whether the row had a line.
  std::array<bool, kRows + 1> excusedSeen{};
  std::array<bool, kRows + 1> withdrawn{};
  std::array<GradeCategory, kMostCategories + 1> categories;
  std::array<bool, kMostCategories + 1> categorySeen{};
};

constexpr char kFirstLine[] = "marktally student ids 1";
constexpr char kTermFirstLine[] = "marktally student ids 2";
constexpr char kExcused[] = "excused";
constexpr char kWithdrawn[] = "withdrawn";
constexpr char kCategory[] = "category";

// Steps through the text one decoded character at a time. Control characters are refused too
// (below 0x20, and 0x7F to 0x9F), which keeps tabs and line ends, the side file's separators, out
// of an ID or address. An empty text passes.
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

// A code page 437 text from UTF-8; nothing for text the code page cannot hold.
std::optional<std::string> Cp437FromUtf8(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(text).substr(i));
    if (character.kind != Utf8Character::kWhole) return std::nullopt;
    const std::optional<std::uint8_t> byte = UnicodeToCp437(character.codePoint);
    // Code page bytes below 0x20 are control codes, so a character that maps to one is refused
    // like one the code page lacks.
    if (!byte || *byte < 0x20) return std::nullopt;
    bytes += static_cast<char>(*byte);
    i += character.length;
  }
  return bytes;
}

// Empty fields are kept, so n tabs give n + 1 fields: "3", tab, tab, "x" gives "3", "" and "x". An
// empty line gives one empty field, so the first field can be looked at without a check.
std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', at)) {
    fields.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  fields.push_back(line.substr(at));
  return fields;
}

// A whole number from lowest to highest, all of the text; -1 for anything else.
int WholeNumber(const std::string& text, int lowest, int highest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The number must end where the text does: "12x" stops at the x and gives -1. Callers pass a
  // lowest of 0 or more, so -1 is never a good value.
  if (text.empty() || error != std::errc{} || stop != end || value < lowest || value > highest) {
    return -1;
  }
  return value;
}

}  // namespace

// Decides which first line the side file gets. A category equal to a default one counts as none.
bool AnyTermData(const Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    if (book.Withdrawn(row) || book.ExcusedCells(row).any()) return true;
  }
  for (int index = 1; index <= kMostCategories; ++index) {
    if (book.Category(index) != GradeCategory{}) return true;
  }
  return false;
}

namespace {

// The fields here must match in number and order what TermLineProblem and CategoryLineProblem
// take: three for excused, two for withdrawn, six for a category. Rows and categories with nothing
// to say get no line, and reading leaves those at their defaults.
void AppendTermLines(const Gradebook& book, std::string& text) {
  for (int row = 1; row <= kRows; ++row) {
    if (book.ExcusedCells(row).none()) continue;
    text += std::string(kExcused) + "\t" + std::to_string(row) + "\t" +
            GradeNumberListText(book.ExcusedCells(row)) + "\n";
  }
  for (int row = 1; row <= kRows; ++row) {
    if (book.Withdrawn(row)) text += std::string(kWithdrawn) + "\t" + std::to_string(row) + "\n";
  }
  for (int index = 1; index <= kMostCategories; ++index) {
    const GradeCategory& category = book.Category(index);
    if (category == GradeCategory{}) continue;
    text += std::string(kCategory) + "\t" + std::to_string(index) + "\t" +
            std::to_string(category.weight) + "\t" + std::to_string(category.dropLowest) + "\t" +
            GradeNumberListText(category.numbers) + "\t" + Cp437ToUtf8(category.name) + "\n";
  }
}

}  // namespace

bool AnyStudentIds(const Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    if (book.RowHasIds(row)) return true;
  }
  return false;
}

// The second first line is used only when there is term data, because ReadStudentIds takes term
// lines only under that one.
std::string StudentIdsText(const Gradebook& book) {
  const bool term = AnyTermData(book);
  std::string text = std::string(term ? kTermFirstLine : kFirstLine) + "\n";
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowHasIds(row)) continue;
    text += std::to_string(row) + "\t" + book.StudentId(row) + "\t" + book.Email(row) + "\n";
  }
  if (term) AppendTermLines(book, text);
  return text;
}

std::string EmptyStudentIdsText() {
  return std::string(kFirstLine) + "\n";
}

// The length is counted in bytes, not characters: an é takes two of maxLength.
std::string StudentIdProblem(const std::string& text, std::size_t maxLength) {
  if (text.size() > maxLength) return "longer than " + std::to_string(maxLength) + " bytes";
  if (!WellFormedUtf8(text)) return "not UTF-8 text";
  return "";
}

namespace {

// What is wrong with a category line (its fields), or empty for one that
// holds a category (set in content).
std::string CategoryLineProblem(const std::vector<std::string>& fields, SideFileContent& content) {
  constexpr char kNotOne[] = "not a category, or a category named twice";
  if (fields.size() != 6) return kNotOne;
  const int index = WholeNumber(fields[1], 1, kMostCategories);
  const std::optional<std::string> name = Cp437FromUtf8(fields[5]);
  GradeCategory category;
  category.weight = WholeNumber(fields[2], 0, kMostCategoryWeight);
  category.dropLowest = WholeNumber(fields[3], 0, kMostDropLowest);
  std::string ignored;
  // The index is tested before it is used, since -1 would reach outside the array. The name's
  // length is that of its code page 437 bytes, so an é counts once here though it is two bytes in
  // the file.
  if (index < 0 || content.categorySeen[index] || !name || name->size() > kCategoryNameLength ||
      category.weight < 0 || category.dropLowest < 0 ||
      !ReadGradeNumberList(fields[4], category.numbers, ignored)) {
    return kNotOne;
  }
  // A grade number belongs to one category at most; of two lines that share one, the earlier
  // stands. Nothing is stored until this has passed, so a refused line leaves content as it was.
  for (const GradeCategory& other : content.categories) {
    if ((other.numbers & category.numbers).any()) return "a grade number in two categories";
  }
  category.name = *name;
  content.categorySeen[index] = true;
  content.categories[index] = category;
  return "";
}

// The same for an excused, withdrawn or category line.
std::string TermLineProblem(const std::vector<std::string>& fields, SideFileContent& content) {
  if (fields[0] == kCategory) return CategoryLineProblem(fields, content);
  const int row = fields.size() >= 2 ? WholeNumber(fields[1], 1, kRows) : -1;
  if (fields[0] == kWithdrawn) {
    if (fields.size() != 2 || row < 0 || content.withdrawn[row]) {
      return "not a withdrawn row, or a row named twice";
    }
    content.withdrawn[row] = true;
    return "";
  }
  // Only an excused line gets this far, as the caller sends no other first words here.
  GradeNumberSet numbers;
  std::string ignored;
  if (fields.size() != 3 || row < 0 || content.excusedSeen[row] ||
      !ReadGradeNumberList(fields[2], numbers, ignored)) {
    return "not a row and its excused grade numbers, or a row named twice";
  }
  content.excusedSeen[row] = true;
  content.excused[row] = numbers;
  return "";
}

// What is wrong with one line of the side file after its first, or empty
// for a line that holds a row's ID and e-mail address (set in ids).
std::string LineProblem(const std::string& content, std::array<StudentIdsLine, kRows + 1>& ids) {
  const std::size_t tab1 = content.find('\t');
  const std::size_t tab2 = tab1 == std::string::npos ? tab1 : content.find('\t', tab1 + 1);
  // Exactly two tabs are wanted. With "12", tab, "A7", tab and an address, tab1 is 2 and tab2 is
  // 5, so the ID is the two bytes from 3.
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

// Sets the class from what the side file's lines held.
void SetFromSideFile(const SideFileContent& content, Gradebook& book) {
  // Every row and category is set, named in the file or not, so what the class held before is
  // replaced, by empty values where the file had no line.
  for (int row = 1; row <= kRows; ++row) {
    book.SetStudentId(row, content.ids[row].id);
    book.SetEmail(row, content.ids[row].email);
    book.SetWithdrawn(row, content.withdrawn[row]);
    for (int n = 1; n <= kGradeNumbers; ++n) {
      const int page = PageOf(n);
      const int column = ColumnOf(n);
      // An excused mark is set only on a cell with neither grade nor points, so the class's cells
      // must be in book before this runs.
      const bool empty =
          book.Grade(page, row, column).empty() && book.Points(page, row, column).empty();
      book.SetExcused(page, row, column, content.excused[row][n] && empty);
    }
  }
  for (int index = 1; index <= kMostCategories; ++index) {
    book.SetCategory(index, content.categories[index]);
  }
}

}  // namespace

// problem must be empty on entry: it is not cleared here, and text already in it would both hide
// the first damaged line and make the result false.
bool ReadStudentIds(const std::string& text, Gradebook& book, std::string& problem) {
  SideFileContent content;
  bool term = false;
  std::size_t pos = 0;
  int line = 0;
  while (pos < text.size()) {
    ++line;
    const std::size_t end = text.find('\n', pos);
    const std::string where = "line " + std::to_string(line) + ": ";
    std::string why;
    // A last line without its line end may have lost part of its text, so it is not used, even if
    // it looks complete.
    if (end == std::string::npos) {
      why = "cut short";
    } else if (line == 1) {
      term = text.compare(pos, end - pos, kTermFirstLine) == 0;
      // A whole first line that is neither of the two returns at once, before the class is
      // touched.
      if (!term && text.compare(pos, end - pos, kFirstLine) != 0) {
        problem = where + "not a student ID file";
        return false;
      }
    } else {
      const std::string lineText = text.substr(pos, end - pos);
      const std::vector<std::string> fields = TabFields(lineText);
      const bool termLine =
          fields[0] == kExcused || fields[0] == kWithdrawn || fields[0] == kCategory;
      // Under the first format a line starting with a term word goes to LineProblem, which refuses
      // it because the word is no row number.
      why =
          term && termLine ? TermLineProblem(fields, content) : LineProblem(lineText, content.ids);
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
  SetFromSideFile(content, book);
  return problem.empty();
}

// Leaves excused cells, withdrawn rows and categories alone; ClearTermData does those.
void ClearStudentIds(Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    book.SetStudentId(row, "");
    book.SetEmail(row, "");
  }
}

void ClearTermData(Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    book.SetWithdrawn(row, false);
    for (int n = 1; n <= kGradeNumbers; ++n) book.SetExcused(PageOf(n), row, ColumnOf(n), false);
  }
  for (int index = 1; index <= kMostCategories; ++index) book.SetCategory(index, {});
}

}  // namespace mkt
