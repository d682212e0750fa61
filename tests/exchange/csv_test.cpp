/*
 * Checks the CSV writer and reader, alone and against each other. Fields go out through CsvField
 * and CsvRecord, and ReadCsv must bring them back unchanged with the line on which each row began.
 * Input as spreadsheets write it, with semicolons or without a last line end, is covered too.
 */
#include "exchange/csv.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

TEST(CsvTest, FieldsAreQuotedOnlyWhereTheyMustBe) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"", ""},
      {"Smith", "Smith"},
      {"O'Brien", "O'Brien"},
      {"Quiz 1, part A", "\"Quiz 1, part A\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"a\nb", "\"a\nb\""},
      {" padded ", " padded "},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  // An empty last field still leaves its comma, so the number of fields survives.
  EXPECT_EQ(CsvRecord({"1", "a,b", ""}), "1,\"a,b\",\r\n");
}

TEST(CsvTest, ReadsWhatItWritesAndWhatSpreadsheetsWrite) {
  const std::vector<std::string> fields{"x,y", "say \"hi\"", "", "two\r\nlines", "plain"};
  std::vector<CsvRow> rows = ReadCsv(CsvRecord(fields) + CsvRecord({"next"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, fields);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[1].fields, std::vector<std::string>{"next"});
  EXPECT_EQ(rows[1].line, 3);  // the quoted line end counts

  rows = ReadCsv("a;b\nc;\"d;e\"\n\nlast", ';');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"c", "d;e"}));
  // A blank line is kept as a row with one empty field, which also keeps the line numbers right.
  EXPECT_EQ(rows[2].fields, std::vector<std::string>{""});
  EXPECT_EQ(rows[3].fields, std::vector<std::string>{"last"});
  EXPECT_EQ(rows[3].line, 4);

  // A quote inside an unquoted field is kept; an unclosed quote runs to the end.
  rows = ReadCsv("it\"s,\"open\r\nstill");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"it\"s", "open\r\nstill"}));
  // Empty text gives no row at all, unlike a blank line.
  EXPECT_TRUE(ReadCsv("").empty());
}

}  // namespace
}  // namespace mkt
