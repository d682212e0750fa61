/*
 * Runs CSV text through ReadRosterCsv and compares the names, problems and warnings that come back
 * with literal expectations. The text comes from inline strings, from fixture files or from the
 * program's own export. Names and Ids flatten a result into strings, so one vector comparison
 * covers count, order and content. Names are expected in code page 437, messages in UTF-8. No test
 * leaves state for another.
 */
#include "exchange/roster_csv.h"

#include <gtest/gtest.h>

#include "exchange/grades_csv.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

// Puts the source line in front of each name, so an expectation also pins where the name was
// found. An empty first name keeps its slash: a line holding just Adams gives "1:Adams/".
std::vector<std::string> Names(const RosterRead& read) {
  std::vector<std::string> names;
  for (const RosterName& name : read.names) {
    names.push_back(std::to_string(name.line) + ":" + name.lastName + "/" + name.firstName);
  }
  return names;
}

TEST(RosterCsvTest, TakesTheNamesOfCommonLayouts) {
  const struct {
    const char* label;
    std::string csv;
    std::vector<std::string> names;
  } cases[] = {
      {"no heading", "Adams,Amy\nBaker,Bob\n", {"1:Adams/Amy", "2:Baker/Bob"}},
      {"heading, BOM, CR LF, blank lines",
       "\xEF\xBB\xBFLast name,First name\r\n\r\nAdams,Amy\r\n , \r\nBaker,Bob",
       {"3:Adams/Amy", "5:Baker/Bob"}},
      {"columns found by heading",
       "Row,First name,Last name,Average\n1,Amy,Adams,90\n",
       {"2:Adams/Amy"}},
      {"other heading words", "Given Name;SURNAME\nAmy;Adams\n", {"2:Adams/Amy"}},
      {"tab separated", "last_name\tfirst_name\nAdams\tAmy\n", {"2:Adams/Amy"}},
      {"last name only", "Adams\n  Baker  \n", {"1:Adams/", "2:Baker/"}},
      {"quoted with a comma", "\"Smith, Jr.\",Al\n", {"1:Smith, Jr./Al"}},
      {"accented letters to code page 437",
       "Núñez,José\nÅngström,Zoë\nStraße,Ça\n",
       {"1:N\xA3\xA4"
        "ez/Jos\x82",
        "2:\x8Fngstr\x94m/Zo\x89",
        "3:Stra\xE1"
        "e/\x80"
        "a"}},
      {"15 characters",
       "Abcdefghijklmno,Émilienneabcdef\n",
       {"1:Abcdefghijklmno/\x90milienneabcdef"}},
  };
  for (const auto& c : cases) {
    const RosterRead read = ReadRosterCsv(c.csv);
    EXPECT_EQ(Names(read), c.names) << c.label;
    // The message is evaluated only when the expectation fails, and then the list has an entry, so
    // front() is valid.
    EXPECT_TRUE(read.problems.empty()) << c.label << ": " << read.problems.front();
  }
}

TEST(RosterCsvTest, NamesEveryLineThatCannotBeTaken) {
  const struct {
    const char* label;
    std::string csv;
    std::vector<std::string> problems;
  } cases[] = {
      {"not in code page 437",
       "Adams,Amy\n王,Wei\nLee,Ann\nKowalski,Łucja\n",
       {"line 2: last name \"王\" has \"王\", which code page 437 cannot hold",
        "line 4: first name \"Łucja\" has \"Ł\", which code page 437 cannot hold"}},
      {"double quote",
       "\"O\"\"Neil\",Amy\n",
       {"line 1: last name \"O\"Neil\" has a double quote, which a class file cannot hold"}},
      {"control character",
       "Ad\tams,Amy\n",
       {"line 1: last name \"Ad\tams\" has \"\t\", which code page 437 cannot hold"}},
      {"an ID with a control byte",
       "Last name,ID\nAdams,\x1b]0;x\x07\n",
       {"line 2: ID is not UTF-8 text"}},
      {"a tab before a formula stays",
       "\t=2,Amy\n",
       {"line 1: last name \"\t=2\" has \"\t\", which code page 437 cannot hold"}},
      {"empty file", "", {"no student in the file"}},
      {"only commas", ",,,\n,,\n", {"no student in the file"}},
      {"only line ends", "\n\r\n\n", {"no student in the file"}},
      {"first name alone", "Adams,Amy\n,Bob\n", {"line 2: a first name without a last name"}},
      {"heading without last names",
       "First name,Middle\nAmy,B\n",
       {"line 1: the heading has no \"Last name\" column"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRosterCsv(c.csv).problems, c.problems) << c.label;
}

// As Load cuts a name too long for its field: the first 15 characters (of
// code page 437, one a letter), the file's own name in the warning.
TEST(RosterCsvTest, ANameOverFifteenCharactersIsCutAndNamed) {
  // The first long name has 16 letters and loses its p. The second has 17 and keeps É to o; É
  // takes two bytes in UTF-8, so a cut at 15 bytes would lose the o as well.
  const RosterRead read =
      ReadRosterCsv("Last name,First name\nAbcdefghijklmnop,Amy\nLee,Ébcdefghijklmnopq\nKim,Al\n");
  EXPECT_EQ(Names(read), (std::vector<std::string>{"2:Abcdefghijklmno/Amy",
                                                   "3:Lee/\x90"
                                                   "bcdefghijklmno",
                                                   "4:Kim/Al"}));
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{
                "line 2: last name \"Abcdefghijklmnop\" is longer than 15 characters: cut to "
                "\"Abcdefghijklmno\"",
                "line 3: first name \"Ébcdefghijklmnopq\" is longer than 15 characters: cut to "
                "\"Ébcdefghijklmno\""}));
}

TEST(RosterCsvTest, FortyStudentsFitAndEveryOneAfterIsNamed) {
  std::string students;
  // Makes 39 lines, so the one line put before them in each text below brings the count to exactly
  // 40.
  for (int i = 2; i <= 40; ++i) students += "Student" + std::to_string(i) + ",A\n";
  RosterRead read = ReadRosterCsv("Last name,First name\nStudent1,A\n" + students);
  EXPECT_EQ(read.names.size(), 40u);
  EXPECT_TRUE(read.problems.empty());
  // A refused name still counts as one of the 40.
  read = ReadRosterCsv("Last name,First name\n\xE7\x8E\x8B,A\n" + students + "\nLate,B\nLater,C\n");
  // Stops the test on a wrong count, since the indexing below would read past the end of a shorter
  // list.
  ASSERT_EQ(read.problems.size(), 3u);
  EXPECT_EQ(read.problems[0].substr(0, 18), "line 2: last name ");
  EXPECT_EQ(read.problems[1], "line 43: more than 40 students");
  EXPECT_EQ(read.problems[2], "line 44: more than 40 students");
}

std::string Fixture(const std::string& name) {
  return testing::ReadBytes(std::string(MARKTALLY_FIXTURES) + "/exchange/rosters/" + name);
}

std::vector<std::string> Ids(const RosterRead& read) {
  std::vector<std::string> ids;
  for (const RosterName& name : read.names) ids.push_back(name.studentId + "|" + name.email);
  return ids;
}

// Files as spreadsheets and learning platforms write them.
TEST(RosterCsvTest, ReadsTheFilesRealToolsWrite) {
  const struct {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::string> ids;
    std::vector<std::string> warnings;
  } cases[] = {
      {"excel_utf8.csv",
       {"2:N\xA3\xA4"
        "ez/Jos\x82",
        "3:Baker/Bob"},
       {"|", "|"},
       {}},
      {"semicolons_german.csv",
       {"2:M\x81"
        "ller/J\x81"
        "rgen"},
       {"|j.mueller@schule.de"},
       {}},
      {"windows1252.csv",
       {"2:M\x81"
        "ller/J\x81"
        "rgen",
        "3:Dubois/Fran\x87"
        "ois"},
       {"|", "|"},
       {"not UTF-8: read as Windows-1252"}},
      {"participants.csv",
       {"2:Adams/Amy", "3:Baker/Bob"},
       {"S-1001|amy.adams@school.org", "S-1002|bob.baker@school.org"},
       {}},
      {"single_name.csv", {"2:Adams/Amy", "3:Baker/Bob"}, {"1001|", "1002|"}, {}},
      {"spanish.csv",
       {"2:Garc\xA1"
        "a/Mar\xA1"
        "a"},
       {"|maria@escuela.es"},
       {}},
      {"french.csv",
       {"2:Dupont/\x90"
        "lodie"},
       {"|"},
       {}},
      {"portuguese.csv", {"2:Silva/Jos\x82"}, {"2024-7|"}, {}},
      {"no_heading.csv",
       {"1:Adams/Amy", "2:Baker/Bob"},
       {"|", "|"},
       {"line 1: no heading such as \"Last name\": taken as a student"}},
      {"canvas_gradebook.csv",
       {"3:Adams/Amy", "4:Smith, Jr/Ann"},
       {"S-1001|", "S-1002|"},
       {"line 2: the \"Points Possible\" line skipped",
        "line 5: the platform's test student \"Student, Test\" skipped"}},
  };
  for (const auto& c : cases) {
    const RosterRead read = ReadRosterCsv(Fixture(c.file));
    // Comparing with an empty list, rather than asking empty(), makes a failure print the problems
    // found.
    EXPECT_EQ(read.problems, std::vector<std::string>{}) << c.file;
    EXPECT_EQ(Names(read), c.names) << c.file;
    EXPECT_EQ(Ids(read), c.ids) << c.file;
    EXPECT_EQ(read.warnings, c.warnings) << c.file;
  }
  EXPECT_EQ(ReadRosterCsv(Fixture("heading_only.csv")).problems,
            std::vector<std::string>{"no student in the file"});
}

// The one name column of the program's own Canvas file reads back as the
// class has the names, commas and blanks in them included.
TEST(RosterCsvTest, TheCanvasLayoutRoundTripsEveryName) {
  // Points, Possible resembles the "Points Possible" line skipped in the gradebook fixture, yet
  // here it is a student and must come back.
  const std::vector<std::pair<std::string, std::string>> names = {{"Smith, Jr", "Ann"},
                                                                  {"Van Dyke", ""},
                                                                  {"O'Brien, Jr.", ""},
                                                                  {"Lee", "Mary Ann"},
                                                                  {"Points", "Possible"}};
  Gradebook book;
  int row = 0;
  for (const auto& [last, first] : names) {
    // The row is raised before it is used, so students start at row 1 and the first name below
    // goes into the same row.
    book.SetLastName(++row, last);
    book.SetFirstName(row, first);
  }
  const RosterRead read = ReadRosterCsv(GradesCsv(book, CsvLayout::kCanvas));
  std::vector<std::pair<std::string, std::string>> back;
  for (const RosterName& name : read.names) back.emplace_back(name.lastName, name.firstName);
  EXPECT_EQ(back, names);
  EXPECT_EQ(read.problems, std::vector<std::string>{});
}

TEST(RosterCsvTest, AtMostTwentyProblemLinesAreKept) {
  std::string bytes;
  // Each line ends in a lone CR, which must count as a line end for the problems to number 100000.
  for (int i = 0; i < 100000; ++i) bytes += ",x\r";  // a first name without a last name
  const RosterRead read = ReadRosterCsv(bytes);
  ASSERT_EQ(read.problems.size(), kProblemLines);
  EXPECT_EQ(read.problems[0], "line 1: a first name without a last name");
  // The kept lines and this count must add up to 100000, so what is left out is still accounted
  // for.
  EXPECT_EQ(read.moreProblems, 100000 - kProblemLines);
}

}  // namespace
}  // namespace mkt
