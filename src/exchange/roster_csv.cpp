/*
 * Turns the bytes of a CSV file into a list of students, with what was wrong or guessed gathered
 * beside it. ReadRosterCsv drives the rest: the bytes become UTF-8, the separator is taken from
 * the first line, and the first record that is not blank settles which field holds what. Each
 * later record is skipped, refused or handed to TakeStudent, which converts the names to code page
 * 437 and checks the IDs. One RosterRead goes through these steps and collects names, problems and
 * warnings, so a bad line does not hide the faults of the lines after it. The UTF-8 step has to
 * come first, because headings and names are decoded as UTF-8.
 */
#include "exchange/roster_csv.h"

#include <array>
#include <optional>

#include "codepage/cp437.h"
#include "codepage/letters.h"
#include "codepage/utf8.h"
#include "exchange/csv.h"
#include "model/field_lengths.h"
#include "storage/student_ids.h"

namespace mkt {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves out read as U+FFFD.
constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// One malformed byte anywhere makes the whole text count as not UTF-8; plain ASCII and the empty
// text pass.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(text).substr(i));
    if (character.kind != Utf8Character::kWhole) return false;
    i += character.length;
  }
  return true;
}

struct Heading {
  // RosterColumnOf compares for equality with FoldedKey's result, so a new key must be written in
  // that form: "E-Mail Address" is found as "EMAILADDRESS".
  const char* key;  // folded
  RosterColumn column;
};

// The usual headings of a roster, a participants export or a gradebook
// export; the ID headings in the order one is chosen over another.
constexpr Heading kHeadings[] = {
    {"SISUSERID", RosterColumn::kId},
    {"IDNUMBER", RosterColumn::kId},
    {"STUDENTID", RosterColumn::kId},
    {"STUDENTNUMBER", RosterColumn::kId},
    {"MATRIKELNUMMER", RosterColumn::kId},
    {"NUMERODEESTUDIANTE", RosterColumn::kId},
    {"NUMEROETUDIANT", RosterColumn::kId},
    {"NUMERODEMATRICULA", RosterColumn::kId},
    {"ID", RosterColumn::kId},
    {"USERNAME", RosterColumn::kId},
    {"BENUTZERNAME", RosterColumn::kId},
    {"LASTNAME", RosterColumn::kLast},
    {"SURNAME", RosterColumn::kLast},
    {"FAMILYNAME", RosterColumn::kLast},
    {"NACHNAME", RosterColumn::kLast},
    {"FAMILIENNAME", RosterColumn::kLast},
    {"APELLIDO", RosterColumn::kLast},
    {"APELLIDOS", RosterColumn::kLast},
    {"NOM", RosterColumn::kLast},
    {"NOMDEFAMILLE", RosterColumn::kLast},
    {"SOBRENOME", RosterColumn::kLast},
    {"APELIDO", RosterColumn::kLast},
    {"ULTIMONOME", RosterColumn::kLast},
    {"FIRSTNAME", RosterColumn::kFirst},
    {"GIVENNAME", RosterColumn::kFirst},
    {"FORENAME", RosterColumn::kFirst},
    {"VORNAME", RosterColumn::kFirst},
    {"NOMBRE", RosterColumn::kFirst},
    {"PRENOM", RosterColumn::kFirst},
    {"NOME", RosterColumn::kFirst},
    {"PRIMEIRONOME", RosterColumn::kFirst},
    {"NAME", RosterColumn::kName},
    {"FULLNAME", RosterColumn::kName},
    {"STUDENT", RosterColumn::kName},
    {"STUDENTNAME", RosterColumn::kName},
    {"NOMBRECOMPLETO", RosterColumn::kName},
    {"NOMCOMPLET", RosterColumn::kName},
    {"NOMECOMPLETO", RosterColumn::kName},
    {"EMAIL", RosterColumn::kEmail},
    {"EMAILADDRESS", RosterColumn::kEmail},
    {"EMAILADRESSE", RosterColumn::kEmail},
    {"CORREO", RosterColumn::kEmail},
    {"CORREOELECTRONICO", RosterColumn::kEmail},
    {"COURRIEL", RosterColumn::kEmail},
    {"ADRESSEEMAIL", RosterColumn::kEmail},
    {"ENDERECODEEMAIL", RosterColumn::kEmail},
};

// The next code point of UTF-8 text, or nothing for bytes that are no
// well-formed character.
std::optional<char32_t> NextCodePoint(const std::string& text, std::size_t& i) {
  // On a malformed character i stays where it was, so a caller has to stop or step on by itself; i
  // must be inside the text.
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
    // Kept because NextCodePoint moves i past the character: the bytes from start to i are then
    // the whole character, up to four bytes, for the message.
    const std::size_t start = i;
    const std::optional<char32_t> point = NextCodePoint(utf8, i);
    if (!point) {
      why = label + " is not UTF-8";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(*point);
    // Control characters are refused along with characters that have no byte in the code page. The
    // whole name is checked before any cut, so a bad character past the field's length still
    // refuses it.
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
  return bytes;
}

// A name longer than the class's field is cut to it, as Load cuts one, and
// the teacher told which.
void CutToField(RosterRead& read, const std::string& where, const std::string& label,
                const std::string& typed, std::optional<std::string>& bytes) {
  // The length is counted after the conversion, when each character is one byte, so the cut cannot
  // split a character as it could in UTF-8. A name that failed to convert has no bytes and is
  // passed over; its problem is already recorded.
  if (!bytes || bytes->size() <= kNameLength) return;
  bytes->resize(kNameLength);
  read.warnings.push_back(where + label + " \"" + typed + "\" is longer than " +
                          std::to_string(kNameLength) + " characters: cut to \"" +
                          Cp437ToUtf8(*bytes) + "\"");
}

// The columns a heading names; none found: no heading.
struct RosterColumns {
  // Positions count from 0, so a missing column has to be an empty optional: 0 is a real column.
  std::optional<std::size_t> last;
  std::optional<std::size_t> first;
  std::optional<std::size_t> name;
  std::optional<std::size_t> id;
  std::optional<std::size_t> email;
  // ID and e-mail columns do not count here; ReadRosterCsv asks for them separately.
  bool Any() const { return last || first || name; }
};

RosterColumns ColumnsOf(const std::vector<std::string>& fields) {
  RosterColumns columns;
  int idRank = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int rank = 0;
    switch (RosterColumnOf(Trimmed(fields[i]), rank)) {
      case RosterColumn::kLast:
        if (!columns.last) columns.last = i;
        break;
      case RosterColumn::kFirst:
        if (!columns.first) columns.first = i;
        break;
      case RosterColumn::kName:
        if (!columns.name) columns.name = i;
        break;
      case RosterColumn::kId:
        // For names and e-mail the leftmost matching column wins, but for IDs the better rank
        // does, wherever it stands. With "Student,ID,SIS User ID", field 1 is taken first with
        // rank 8, then field 2 replaces it with rank 0. Two ID headings of equal rank leave the
        // first in place.
        if (!columns.id || rank < idRank) {
          columns.id = i;
          idRank = rank;
        }
        break;
      case RosterColumn::kEmail:
        if (!columns.email) columns.email = i;
        break;
      case RosterColumn::kNone:
        break;
    }
  }
  return columns;
}

void AddProblem(RosterRead& read, std::string problem) {
  // The kept lines plus moreProblems give the full count of problems.
  if (read.problems.size() < kProblemLines) {
    read.problems.push_back(std::move(problem));
  } else {
    ++read.moreProblems;
  }
}

// One student's line, as read: taken into the roster when its names and IDs
// fit the class, else each fault told.
void TakeStudent(RosterRead& read, const std::string& where, const RosterName& typed) {
  // Both names and both IDs are checked even after one fails, so a single line can add several
  // problems.
  std::string why;
  std::optional<std::string> lastName = NameBytes("last name", typed.lastName, why);
  if (!lastName) AddProblem(read, where + why);
  std::optional<std::string> firstName = NameBytes("first name", typed.firstName, why);
  if (!firstName) AddProblem(read, where + why);
  CutToField(read, where, "last name", typed.lastName, lastName);
  CutToField(read, where, "first name", typed.firstName, firstName);
  // A failed name is filled in as empty just to build the record; the test at the end keeps such a
  // record out of the roster.
  RosterName name{typed.line, lastName.value_or(""), firstName.value_or(""), typed.studentId,
                  typed.email};
  bool idsFit = true;
  auto checkId = [&](const char* label, const std::string& value, int length) {
    if (std::string problem = StudentIdProblem(value, length); !problem.empty()) {
      AddProblem(read, where + label + " is " + problem);
      idsFit = false;
    }
  };
  checkId("ID", name.studentId, kStudentIdLength);
  checkId("e-mail address", name.email, kEmailLength);
  if (lastName && firstName && idsFit) read.names.push_back(std::move(name));
}

}  // namespace

std::string CsvFileText(const std::string& bytes, bool& windows1252) {
  std::string text = bytes;
  // The mark goes before the check, so it is not turned into three stray characters when the rest
  // proves to be Windows-1252.
  if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
  windows1252 = !IsUtf8(text);
  if (!windows1252) return text;
  std::string utf8;
  // The byte must be unsigned: as a signed char, 0xE9 would be negative and miss the comparisons.
  // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point, so 0xE9 becomes U+00E9.
  for (unsigned char byte : text) {
    if (byte >= 0x80 && byte < 0xA0) {
      AppendUtf8(utf8, kWindows1252High[byte - 0x80]);
    } else {
      AppendUtf8(utf8, byte);
    }
  }
  return utf8;
}

char SeparatorOf(const std::string& text) {
  // Without a line break the search gives npos and substr takes the whole text.
  const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
  if (firstLine.find(',') != std::string::npos) return ',';
  if (firstLine.find(';') != std::string::npos) return ';';
  if (firstLine.find('\t') != std::string::npos) return '\t';
  return ',';
}

std::string FoldedKey(const std::string& utf8) {
  std::string key;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(utf8).substr(i));
    // A step of at least one byte keeps the loop from standing still on bytes that do not decode.
    // Those bytes, and characters code page 437 lacks, are left out of the key.
    i += character.length == 0 ? 1 : character.length;
    if (character.kind != Utf8Character::kWhole) continue;
    const std::optional<std::uint8_t> byte = UnicodeToCp437(character.codePoint);
    if (!byte) continue;
    const char c = SortLetter(static_cast<char>(*byte));
    if (c == ' ' || c == '-' || c == '_' || c == '.') continue;
    key += c;
  }
  return key;
}

RosterColumn RosterColumnOf(const std::string& heading, int& rank) {
  const std::string key = FoldedKey(heading);
  // The rank is the position in kHeadings, so the order of the ID entries there is what decides
  // between them; moving one changes which column is read.
  rank = 0;
  for (const Heading& known : kHeadings) {
    if (key == known.key) return known.column;
    ++rank;
  }
  return RosterColumn::kNone;
}

void SplitFullName(const std::string& name, std::string& lastName, std::string& firstName) {
  // A last name may hold a comma ("Smith, Jr"), a first name hardly ever.
  const std::size_t comma = name.rfind(',');
  if (comma != std::string::npos) {
    lastName = Trimmed(name.substr(0, comma));
    firstName = Trimmed(name.substr(comma + 1));
    return;
  }
  const std::string whole = Trimmed(name);
  // Without a comma the last word is the last name: "Ana Maria Lopez" gives "Lopez" and "Ana
  // Maria". A single word is a last name alone.
  const std::size_t space = whole.rfind(' ');
  if (space == std::string::npos) {
    lastName = whole;
    firstName.clear();
    return;
  }
  lastName = whole.substr(space + 1);
  firstName = Trimmed(whole.substr(0, space));
}

bool IsPointsPossible(const std::string& field) {
  return FoldedKey(field) == "POINTSPOSSIBLE";
}

RosterRead ReadRosterCsv(const std::string& bytes) {
  RosterRead read;
  bool windows1252 = false;
  const std::string text = CsvFileText(bytes, windows1252);
  if (windows1252) read.warnings.push_back("not UTF-8: read as Windows-1252");
  RosterColumns columns;
  // These positions hold until a heading replaces them as a set, so a heading without a first name
  // column leaves first names empty instead of reading field 1.
  columns.last = 0;
  columns.first = 1;
  bool headingSeen = false;
  int students = 0;
  for (const CsvRow& row : ReadCsv(text, SeparatorOf(text))) {
    bool blank = true;
    for (const std::string& field : row.fields) blank = blank && Trimmed(field).empty();
    // A record without fields counts as blank too, which is why fields[0] can be read further
    // down.
    if (blank) continue;
    const std::string where = "line " + std::to_string(row.line) + ": ";
    if (!headingSeen) {
      headingSeen = true;
      const RosterColumns found = ColumnsOf(row.fields);
      // An ID or e-mail heading alone is enough to make this a heading line, so "ID number,Email
      // address" ends the reading with a problem instead of becoming a student.
      if (found.Any() || found.id || found.email) {
        if (!found.last && !found.name) {
          read.problems.push_back(where + "the heading has no \"Last name\" column");
          return read;
        }
        columns = found;
        continue;
      }
      read.warnings.push_back(where + "no heading such as \"Last name\": taken as a student");
    }
    // A record shorter than the heading, or a column the file lacks, reads as empty text.
    auto field = [&](std::optional<std::size_t> column) {
      return column && *column < row.fields.size() ? Trimmed(row.fields[*column]) : "";
    };
    std::string lastText = field(columns.last);
    std::string firstText = field(columns.first);
    // A last name column is preferred to a full name column when the file has both.
    const bool oneNameColumn = columns.name && !columns.last;
    if (oneNameColumn) SplitFullName(field(columns.name), lastText, firstText);
    // Both places are looked at because the name column need not be the first field.
    if (IsPointsPossible(row.fields[0]) ||
        IsPointsPossible(oneNameColumn ? field(columns.name) : lastText)) {
      read.warnings.push_back(where + "the \"Points Possible\" line skipped");
      continue;
    }
    if (FoldedKey(lastText) == "STUDENT" && FoldedKey(firstText) == "TEST") {
      read.warnings.push_back(where + "the platform's test student \"" + lastText + ", " +
                              firstText + "\" skipped");
      continue;
    }
    if (lastText.empty()) {
      AddProblem(read, where + "a first name without a last name");
      continue;
    }
    // Lines skipped above are not counted, but a student TakeStudent refuses is, so the limit
    // follows the file's students and not the names accepted.
    if (++students > kRows) {
      AddProblem(read, where + "more than 40 students");
      continue;
    }
    TakeStudent(read, where,
                {row.line, lastText, firstText, field(columns.id), field(columns.email)});
  }
  // Added only when nothing else was reported, as for a file with a heading and no records;
  // otherwise the earlier problems already explain the empty roster.
  if (students == 0 && read.problems.empty()) AddProblem(read, "no student in the file");
  return read;
}

}  // namespace mkt
