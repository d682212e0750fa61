#pragma once
// Comma-separated values as RFC 4180 has them: fields quoted where they hold
// the separator, a quote or a line end, quotes doubled, records ending CR LF.
// Texts here are UTF-8; the code page 437 texts of a class are converted by
// the callers.

#include <string>
#include <vector>

namespace mkt {

// A field a spreadsheet will not run as a formula: a text beginning with "=",
// "+", "-", "@", a tab or a carriage return gets an apostrophe before it,
// unless it is a plain number ("-5", "87.5").
std::string NeutralizedText(const std::string& text);

// The text without the blanks at either end. Blanks only: a leading tab is
// kept as it was read, so no text turns into a formula.
std::string Trimmed(const std::string& text);

// One field, quoted only where it must be.
std::string CsvField(const std::string& text);
// The fields joined by commas, ending in CR LF, each neutralized and quoted
// where it must be.
std::string CsvRecord(const std::vector<std::string>& fields);

struct CsvRow {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

// Every record of a text, split at the separator, with line ends CR LF, LF or
// CR. A quoted field may hold separators, doubled quotes and line ends; text
// after its closing quote is kept, as spreadsheets do. A last record without
// a line end counts; an empty line is a record of one empty field.
std::vector<CsvRow> ReadCsv(const std::string& text, char separator = ',');

}  // namespace mkt
