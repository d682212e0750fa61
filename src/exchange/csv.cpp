/*
 * Turns fields into CSV records and CSV text back into rows. On the way out each field is
 * neutralized, then quoted; on the way in one pass over the bytes splits records and does not undo
 * the apostrophe. The functions share no state, so they may be called in any order.
 */
#include "exchange/csv.h"

#include <string_view>

namespace mkt {
namespace {

// At least one digit is required, so "-" and "-." fail, while "-5." passes; a leading "+" or a
// second point fails too.
bool PlainNumber(const std::string& text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

std::string NeutralizedText(const std::string& text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
    return text;
  }
  return PlainNumber(text) ? text : "'" + text;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    // Neutralizing must come first: once quoted, a field such as "=A,B" would begin with a quote
    // and escape the check.
    record += CsvField(NeutralizedText(fields[i]));
  }
  record += "\r\n";
  return record;
}

std::vector<CsvRow> ReadCsv(const std::string& text, char separator) {
  std::vector<CsvRow> rows;
  CsvRow row{1, {}};
  std::string field;
  int line = 1;
  bool quoted = false;
  std::size_t i = 0;
  auto endRecord = [&] {
    row.fields.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row = CsvRow{line, {}};
  };
  while (i < text.size()) {
    const char c = text[i];
    const bool lineEnd = c == '\r' || c == '\n';
    const std::size_t width = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i += 2;
        continue;
      }
      if (c == '"') {
        quoted = false;
      } else {
        // Width 2 keeps CR LF together, so it counts as one line.
        field.append(text, i, width);
        if (lineEnd) ++line;
      }
      i += width;
      continue;
    }
    if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == separator) {
      row.fields.push_back(std::move(field));
      field.clear();
    } else if (lineEnd) {
      // Counted before endRecord, which stamps the next row with this number.
      ++line;
      endRecord();
    } else {
      field += c;
    }
    i += width;
  }
  // After a final line end nothing is pending, so no extra empty record appears; an unclosed quote
  // still yields its record.
  if (!field.empty() || !row.fields.empty() || quoted) endRecord();
  return rows;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace mkt
