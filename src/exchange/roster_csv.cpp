#include "exchange/roster_csv.h"

#include <optional>

#include "codepage/cp437.h"
#include "codepage/letters.h"
#include "codepage/utf8.h"
#include "exchange/csv.h"
#include "model/field_lengths.h"

namespace mkt {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

enum class Column { kNone, kLast, kFirst };

Column HeadingColumn(const std::string& field) {
  std::string key;
  for (char c : field) {
    if (c == ' ' || c == '-' || c == '_') continue;
    key += UpperAscii(c);
  }
  if (key == "LASTNAME" || key == "SURNAME" || key == "FAMILYNAME") return Column::kLast;
  if (key == "FIRSTNAME" || key == "GIVENNAME" || key == "FORENAME") return Column::kFirst;
  return Column::kNone;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The next code point of UTF-8 text, or nothing for bytes that are no
// well-formed character.
std::optional<char32_t> NextCodePoint(const std::string& text, std::size_t& i) {
  const Utf8Character character = DecodeUtf8(std::string_view(text).substr(i));
  if (character.kind != Utf8Character::kWhole) return std::nullopt;
  i += character.length;
  return character.codePoint;
}

// The name as code page 437 bytes, or (in why) what is wrong with it, after
// the label that names the field.
std::optional<std::string> NameBytes(const std::string& label, const std::string& utf8,
                                     std::string& why) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const std::optional<char32_t> point = NextCodePoint(utf8, i);
    if (!point) {
      why = label + " is not UTF-8";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(*point);
    if (!byte || *byte < 0x20 || *byte == 0x7F) {
      why = label + " \"" + utf8 + "\" has \"" + utf8.substr(start, i - start) +
            "\", which code page 437 cannot hold";
      return std::nullopt;
    }
    if (*byte == '"') {
      why = label + " \"" + utf8 + "\" has a double quote, which a class file cannot hold";
      return std::nullopt;
    }
    bytes += static_cast<char>(*byte);
  }
  if (bytes.size() > kNameLength) {
    why = label + " \"" + utf8 + "\" is longer than " + std::to_string(kNameLength) + " characters";
    return std::nullopt;
  }
  return bytes;
}

char SeparatorOf(const std::string& text) {
  const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
  if (firstLine.find(',') != std::string::npos) return ',';
  if (firstLine.find(';') != std::string::npos) return ';';
  if (firstLine.find('\t') != std::string::npos) return '\t';
  return ',';
}

}  // namespace

RosterRead ReadRosterCsv(const std::string& bytes) {
  std::string text = bytes;
  if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
  RosterRead read;
  std::size_t lastColumn = 0;
  std::optional<std::size_t> firstColumn = 1;
  bool headingSeen = false;
  int students = 0;
  for (const CsvRow& row : ReadCsv(text, SeparatorOf(text))) {
    bool blank = true;
    for (const std::string& field : row.fields) blank = blank && Trimmed(field).empty();
    if (blank) continue;
    const std::string where = "line " + std::to_string(row.line) + ": ";
    if (!headingSeen) {
      headingSeen = true;
      std::optional<std::size_t> last;
      std::optional<std::size_t> first;
      for (std::size_t i = 0; i < row.fields.size(); ++i) {
        const Column column = HeadingColumn(Trimmed(row.fields[i]));
        if (column == Column::kLast && !last) last = i;
        if (column == Column::kFirst && !first) first = i;
      }
      if (last || first) {
        if (!last) {
          read.problems.push_back(where + "the heading has no \"Last name\" column");
          return read;
        }
        lastColumn = *last;
        firstColumn = first;
        continue;
      }
    }
    auto field = [&](std::optional<std::size_t> column) {
      return column && *column < row.fields.size() ? Trimmed(row.fields[*column]) : "";
    };
    const std::string lastText = field(lastColumn);
    const std::string firstText = field(firstColumn);
    if (lastText.empty()) {
      read.problems.push_back(where + "a first name without a last name");
      continue;
    }
    if (++students > kRows) {
      read.problems.push_back(where + "more than 40 students");
      continue;
    }
    std::string why;
    const std::optional<std::string> lastName = NameBytes("last name", lastText, why);
    if (!lastName) read.problems.push_back(where + why);
    const std::optional<std::string> firstName = NameBytes("first name", firstText, why);
    if (!firstName) read.problems.push_back(where + why);
    if (lastName && firstName) read.names.push_back({row.line, *lastName, *firstName});
  }
  return read;
}

}  // namespace mkt
