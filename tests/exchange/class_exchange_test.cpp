/*
 * Exports a class to CSV and imports a roster as a new class, working on real files in a temporary
 * folder. The fixture puts one stored class into a subject folder, and the tests call
 * ExportClassCsv or ImportRosterCsv with a subject, a grading period and a class name. Results are
 * compared byte by byte with fixture files or with the text that the storage functions produce.
 * Refused calls must give the exact problem text, and a refused import must leave the folder
 * unchanged.
 */
#include "exchange/class_exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "storage/class_format.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

// The build supplies MARKTALLY_FIXTURES as a string literal naming the fixture folder.
const std::string kFixtures = std::string(MARKTALLY_FIXTURES) + "/exchange";

// Every file below a folder with a digest of its bytes, to show that nothing was written.
std::map<std::string, std::size_t> Snapshot(const std::string& folder) {
  std::map<std::string, std::size_t> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are recorded with 0, so an import that creates just an empty subject folder is
    // noticed as well.
    files[entry.path().string()] =
        entry.is_regular_file() ? std::hash<std::string>{}(testing::ReadBytes(entry.path())) : 0;
  }
  return files;
}

class ClassExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "Grades");
    // Copied from "GRADES" into "Grades", so choices that write the subject differently show that
    // letter case is ignored.
    for (const char* name : {"ENG.GP2", "ENG.CF2"}) {
      std::filesystem::copy_file(kFixtures + "/GRADES/" + name,
                                 folder / ("Grades/" + std::string(name)));
    }
  }
  testing::TempFolder folder;
};

TEST_F(ClassExchangeTest, ExportsTheGridInEitherGradeDisplay) {
  std::string csv;
  std::string problem;
  // Letter case of subject and class does not matter, as at the Load File prompts.
  ASSERT_TRUE(ExportClassCsv(folder.Path(), {"GRADES", "2", "eng"}, csv, problem)) << problem;
  EXPECT_EQ(csv, testing::ReadBytes(kFixtures + "/eng_percent.csv"));

  std::string columns = testing::ReadBytes(folder / "Grades/ENG.CF2");
  // Guards the edit that follows: the quoted version takes 8 bytes and its line end 2, so index 10
  // is the first byte of the second line. If the fixture changes, the test stops here instead of
  // altering another byte.
  ASSERT_EQ(columns.substr(0, 11), "\"MKT1.3\"\r\n0");
  columns[10] = '1';  // Grade Display: Letter
  testing::WriteBytes(folder / "Grades/ENG.CF2", columns);
  ASSERT_TRUE(ExportClassCsv(folder.Path(), {"grades", "2", "ENG"}, csv, problem)) << problem;
  EXPECT_EQ(csv, testing::ReadBytes(kFixtures + "/eng_letter.csv"));
}

TEST_F(ClassExchangeTest, AClassThatCannotBeReadGivesOneLine) {
  const std::string path = folder / "Grades/ENG.GP2";
  const std::string columns = testing::ReadBytes(folder / "Grades/ENG.CF2");
  // Needed for the last case, where the class file is present without its column file. The cases
  // before it fail on the choice itself.
  std::filesystem::remove(folder / "Grades/ENG.CF2");
  const struct {
    ClassChoice choice;
    std::string problem;
  } cases[] = {
      {{"HISTORY", "2", "ENG"}, "HISTORY does not exist"},
      {{"GRADES", "3", "ENG"}, "ENG does not exist"},
      {{"GRADES", "9", "ENG"}, "Invalid grading period: 9 (1-8)"},
      {{"..", "2", "ENG"}, "Invalid name: .."},
      {{"GRADES", "2", "a/b"}, "Invalid name: a/b"},
      {{"GRADES", "2", "TOOLONGNAME"}, "Invalid name: TOOLONGNAME"},
      {{"GRADES", "2", "ENG"}, path + ": File not found (53): no such file or folder"},
  };
  for (const auto& c : cases) {
    std::string csv = "untouched";
    std::string problem;
    EXPECT_FALSE(ExportClassCsv(folder.Path(), c.choice, csv, problem));
    EXPECT_EQ(problem, c.problem);
    // A failed export must leave the caller's text as it was.
    EXPECT_EQ(csv, "untouched");
  }
  // A class file cut short is not a whole class.
  testing::WriteBytes(folder / "Grades/ENG.CF2", columns);
  testing::WriteBytes(path, testing::ReadBytes(path).substr(0, 500));
  std::string csv;
  std::string problem;
  EXPECT_FALSE(ExportClassCsv(folder.Path(), {"GRADES", "2", "ENG"}, csv, problem));
  EXPECT_EQ(problem, path + ": Operation failure (62)");
}

TEST_F(ClassExchangeTest, ImportWritesANewClassAsSaveDoesAndExportsItBack) {
  std::vector<std::string> problems;
  ASSERT_TRUE(ImportRosterCsv(folder.Path(), {"Science", "4", "Bio1"},
                              "Last name,First name\r\nNúñez,José\r\n\"O'Brien, Jr.\",Ann\r\n",
                              "r.csv", problems));
  EXPECT_TRUE(problems.empty());
  Gradebook book;
  SetGradeColumnDefaults(book);
  // The literal is split because a hex escape takes as many hex digits as follow, and the "e"
  // would be read as one. In code page 437, A3 is "ú", A4 is "ñ" and 82 is "é".
  book.SetLastName(1,
                   "N\xA3\xA4"
                   "ez");
  book.SetFirstName(1, "Jos\x82");
  book.SetLastName(2, "O'Brien, Jr.");
  book.SetFirstName(2, "Ann");
  // The expected files are built from a Gradebook through the storage functions, so the import
  // must match them to the byte. The digit in GP4 and CF4 is the grading period.
  EXPECT_EQ(testing::ReadBytes(folder / "Science/Bio1.GP4"), ClassFileText(book));
  EXPECT_EQ(testing::ReadBytes(folder / "Science/Bio1.CF4"), ColumnFileText(book, "LPT1:BIN"));

  std::string csv;
  std::string problem;
  ASSERT_TRUE(ExportClassCsv(folder.Path(), {"science", "4", "bio1"}, csv, problem)) << problem;
  EXPECT_EQ(csv,
            "Row,Last name,First name,Average\r\n1,Núñez,José,\r\n2,\"O'Brien, Jr.\",Ann,\r\n");

  // An existing subject folder is used whatever its letter case.
  ASSERT_TRUE(
      ImportRosterCsv(folder.Path(), {"grades", "1", "Eng"}, "Adams,Amy\n", "r.csv", problems));
  // The class keeps the letter case it was typed in, while the subject takes that of the existing
  // folder.
  EXPECT_TRUE(testing::Exists(folder / "Grades/Eng.GP1"));
  EXPECT_FALSE(testing::Exists(folder / "grades"));
}

TEST_F(ClassExchangeTest, ImportRefusesAndWritesNothing) {
  std::string fortyOne;
  for (int i = 1; i <= 41; ++i) fortyOne += "S" + std::to_string(i) + ",A\n";
  const struct {
    ClassChoice choice;
    std::string csv;
    std::vector<std::string> problems;
  } cases[] = {
      {{"NEW", "1", "C1"}, fortyOne, {"r.csv, line 41: more than 40 students"}},
      {{"NEW", "1", "C1"},
       "Adams,Amy\n王,Wei\n",
       {"r.csv, line 2: last name \"王\" has \"王\", which code page 437 cannot hold"}},
      {{"grades", "2", "eng"}, "Adams,Amy\n", {folder / "Grades/ENG.GP2 already exists"}},
      {{"GRADES", "2", "a*b"}, "Adams,Amy\n", {"Invalid name: a*b"}},
      {{"GRADES", "0", "C1"}, "Adams,Amy\n", {"Invalid grading period: 0 (1-8)"}},
  };
  // A ColumnFile alone is a class too: importing must not put a roster beside it.
  testing::WriteBytes(folder / "Grades/LONE.CF5", "\"MKT1.3\"\r\n");
  // Taken after LONE.CF5 is written, so that file belongs to the expected state.
  const auto before = Snapshot(folder.Path());
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    EXPECT_FALSE(ImportRosterCsv(folder.Path(), c.choice, c.csv, "r.csv", problems));
    EXPECT_EQ(problems, c.problems);
    // Subject NEW does not exist beforehand; creating its folder ahead of the checks would already
    // show here.
    EXPECT_EQ(Snapshot(folder.Path()), before);
  }
  std::vector<std::string> problems;
  EXPECT_FALSE(
      ImportRosterCsv(folder.Path(), {"GRADES", "5", "lone"}, "Adams,Amy\n", "r.csv", problems));
  EXPECT_EQ(Snapshot(folder.Path()), before);
}

}  // namespace
}  // namespace mkt
