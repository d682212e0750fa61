#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "exchange/class_exchange.h"
#include "exchange/csv.h"
#include "model/grade_computation.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "storage/student_ids.h"
#include "support/book_edit.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

const std::string kFixtures = std::string(MARKTALLY_FIXTURES) + "/exchange";

void Grade(Gradebook& book, int row, int number, const std::string& grade,
           const std::string& points = "") {
  const int page = (number - 1) / kColumns + 1;
  const int column = (number - 1) % kColumns + 1;
  book.SetGrade(page, row, column, grade);
  book.SetPoints(page, row, column, points);
  book.SetPageFlag(page, 1);
}

void Describe(Gradebook& book, int number, const std::string& description, std::int16_t type,
              const std::string& possible = "") {
  EditColumn(book, number, [&](GradeColumn& column) {
    column.description = description;
    column.scoreType = type;
    column.pointsPossible = possible;
  });
}

// Three students, two with IDs; a percentage, a points and a letter column,
// a column with grades but no description, and texts a spreadsheet would
// take for formulas.
Gradebook PlatformClass() {
  Gradebook book;
  book.SetLastName(1, "Adams");
  book.SetFirstName(1, "Amy");
  book.SetStudentId(1, "S-1001");
  book.SetEmail(1, "amy.adams@school.org");
  book.SetLastName(2, "@Baker");
  book.SetFirstName(2, "=cmd|' /C calc'!A0");
  book.SetEmail(2, "bob.baker@school.org");
  book.SetLastName(3,
                   "N\xA3\xA4"
                   "ez");
  book.SetFirstName(3, "Jos\x82");
  Describe(book, 1, "Quiz 1", kPercentageCorrect);
  Describe(book, 2, "Essay", kPointsCorrect, "40");
  Describe(book, 3, "=A1*9", kLetterGrade);
  Grade(book, 1, 1, "92");
  Grade(book, 1, 2, "85", "34");
  Grade(book, 1, 3, "95");
  Grade(book, 1, 9, "I");
  Grade(book, 2, 1, "87.5");
  Grade(book, 2, 2, "0", "I");  // as the grid stores an "I" in points
  Grade(book, 2, 3, "75");
  Grade(book, 3, 1, "-5");
  Grade(book, 3, 2, "100", "40");
  for (int row = 1; row <= 3; ++row) UpdateStudentAverage(book, row);
  for (int n : {1, 2, 3, 9}) UpdateClassAverage(book, (n - 1) / kColumns + 1, (n - 1) % 8 + 1);
  return book;
}

class PlatformExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "MATH");
    ASSERT_EQ(WriteClassFiles(PlatformClass(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  }
  std::string Path(const std::string& name) const { return folder / ("MATH/" + name); }
  std::string Export(CsvLayout layout, std::vector<std::string>& warnings) {
    std::string csv;
    std::string problem;
    EXPECT_TRUE(
        ExportClassCsv(folder.Path(), {"MATH", "1", "ALG1"}, layout, csv, problem, warnings))
        << problem;
    return csv;
  }
  // Every file of the subject with its bytes, to show what was written (the
  // empty lock file that any look at the class leaves aside).
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "MATH")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".mkt+lock+", 0) == 0) continue;
      files[name] = ReadBytes(entry.path());
    }
    return files;
  }
  GradeImportResult Import(const std::string& csv, bool apply, const std::string& className,
                           std::vector<std::pair<int, std::string>> columns = {}) {
    GradeImportResult result;
    GradeImportRequest request{csv, "grades.csv", std::move(columns)};
    last = ImportGradesCsv(folder.Path(), {"MATH", "1", className}, request, apply, result);
    return result;
  }
  Gradebook Read(const std::string& name) const {
    Gradebook book;
    std::string device;
    EXPECT_EQ(ReadClassFilesFrom(book, device, Path(name), '1').code, 0);
    return book;
  }
  testing::TempFolder folder;
  bool last = false;
};

TEST_F(PlatformExchangeTest, ExportsInTheLayoutsThePlatformsImport) {
  std::vector<std::string> warnings;
  EXPECT_EQ(Export(CsvLayout::kGeneric, warnings), ReadBytes(kFixtures + "/alg1_generic.csv"));
  EXPECT_EQ(Export(CsvLayout::kMoodle, warnings), ReadBytes(kFixtures + "/alg1_moodle.csv"));
  EXPECT_EQ(Export(CsvLayout::kCanvas, warnings), ReadBytes(kFixtures + "/alg1_canvas.csv"));
  // Each platform export names the students it cannot give an ID.
  const std::vector<std::string> noIds = {"ALG1: @Baker, =cmd|' /C calc' has no student ID",
                                          "ALG1: Núñez, José has no student ID"};
  std::vector<std::string> twice = noIds;
  twice.insert(twice.end(), noIds.begin(), noIds.end());
  EXPECT_EQ(warnings, twice);

  // A class without IDs goes out by name, and the teacher is told.
  Gradebook plain = PlatformClass();
  ClearStudentIds(plain);
  ASSERT_EQ(WriteClassFiles(plain, "LPT1", Path("ALG1.GP1"), '1'), 0);
  warnings.clear();
  Export(CsvLayout::kMoodle, warnings);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"ALG1 has no student IDs: the students go by name only"});
}

TEST_F(PlatformExchangeTest, NoTextCellGoesOutAsAFormula) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"=A1*9", "'=A1*9"}, {"+1", "'+1"},     {"-x", "'-x"}, {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=2", "'\t=2"},   {"\r=2", "'\r=2"}, {"-5", "-5"},  {"87.5", "87.5"},
      {"-", "'-"},         {"a=b", "a=b"},    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NeutralizedText(c.text), c.field) << c.text;
}

TEST_F(PlatformExchangeTest, ExportThenImportIntoACopyGivesTheSameClass) {
  const Gradebook original = PlatformClass();
  Gradebook copy = original;
  for (int row = 1; row <= kRows; ++row) copy.ClearCells(row);
  ASSERT_EQ(WriteClassFiles(copy, "LPT1", Path("COPY.GP1"), '1'), 0);
  for (CsvLayout layout : {CsvLayout::kGeneric, CsvLayout::kMoodle, CsvLayout::kCanvas}) {
    ASSERT_EQ(WriteClassFiles(copy, "LPT1", Path("COPY.GP1"), '1'), 0);
    std::vector<std::string> warnings;
    const std::string csv = Export(layout, warnings);
    const GradeImportResult result = Import(csv, true, "COPY");
    ASSERT_TRUE(last) << (result.problems.empty() ? "" : result.problems[0]);
    const Gradebook back = Read("COPY.GP1");
    EXPECT_EQ(ClassFileText(back), ClassFileText(Read("ALG1.GP1"))) << static_cast<int>(layout);
    EXPECT_EQ(ColumnFileText(back, "LPT1"), ColumnFileText(Read("ALG1.GP1"), "LPT1"))
        << static_cast<int>(layout);
  }
}

TEST_F(PlatformExchangeTest, ADryRunSaysWhatWouldChangeAndWritesNothing) {
  const std::string quiz =
      "Last name,First name,Email address,ID number,Quiz 3\r\n"
      "Adams,Amy,,S-1001,38\r\n"
      "BAKER,bob,Bob.Baker@school.org,,40.00\r\n"
      "Nunez,Jose,,,\"35,5\"\r\n"
      "Zed,Zoe,,,20\r\n";
  Gradebook book = PlatformClass();
  Describe(book, 10, "", kPointsCorrect, "40");
  Grade(book, 1, 10, "75", "30");
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  const auto before = Files();
  const GradeImportResult result = Import(quiz, false, "ALG1", {{10, "Quiz 3"}});
  EXPECT_TRUE(last);
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(result.report, (std::vector<std::string>{
                               "column \"Quiz 3\" -> g10 (Points, 40 possible)",
                               "line 2: row 1 Adams, Amy (by ID)",
                               "g10, row 1 Adams, Amy: 30 -> 38",
                               "line 3: row 2 @Baker, =cmd|' /C calc' (by e-mail)",
                               "g10, row 2 @Baker, =cmd|' /C calc': 40",
                               "line 4: row 3 Núñez, José (by name)",
                               "g10, row 3 Núñez, José: 35.5",
                               "line 5: student not matched: \"Zed, Zoe\"",
                               "3 grades to write (1 overwriting), 3 of 4 students matched",
                           }));

  // --apply writes the same, and the column takes the file's heading as its description.
  EXPECT_EQ(Import(quiz, true, "ALG1", {{10, "Quiz 3"}}).grades, 3);
  EXPECT_TRUE(last);
  const Gradebook written = Read("ALG1.GP1");
  EXPECT_EQ(written.Points(2, 3, 2), "35.5");
  EXPECT_EQ(written.Grade(2, 3, 2), "88");
  EXPECT_EQ(written.Column(10).description, "Quiz 3");
  EXPECT_EQ(StudentIdsText(written), StudentIdsText(book));
}

// Excused grades, a withdrawn student and an ID typed by hand, out and back in.
TEST_F(PlatformExchangeTest, ExcusedAndWithdrawnGoOutAsEachLayoutTakesThem) {
  Gradebook book = PlatformClass();
  book.SetExcused(1, 1, 1, true);  // Adams's Quiz 1
  book.SetWithdrawn(2, true);      // Baker
  book.SetStudentId(3, "S-1003");  // typed by hand for Núñez
  RecomputeAllFigures(book);
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  std::vector<std::string> warnings;
  const auto lines = [](const std::string& csv) {
    std::vector<std::string> split;
    for (std::size_t at = 0; at < csv.size();) {
      const std::size_t end = csv.find("\r\n", at);
      split.push_back(csv.substr(at, end - at));
      at = end + 2;
    }
    return split;
  };
  EXPECT_EQ(lines(Export(CsvLayout::kGeneric, warnings)),
            (std::vector<std::string>{
                "Row,Last name,First name,Average,Quiz 1 (Percent),Essay (40 points),'=A1*9 "
                "(Letter),g9 (Percent)",
                "1,Adams,Amy,60,EX,34,A,I", "2,'@Baker,'=cmd|' /C calc',W,87.5,I,C,",
                "3,Núñez,José,47,-5,40,,"}));
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_EQ(lines(Export(CsvLayout::kMoodle, warnings)),
            (std::vector<std::string>{
                "First name,Last name,ID number,Email address,Quiz 1,Essay,'=A1*9,g9",
                "Amy,Adams,S-1001,amy.adams@school.org,,34,A,I", "José,Núñez,S-1003,,-5,40,,"}));
  EXPECT_EQ(warnings,
            std::vector<std::string>{"ALG1: @Baker, =cmd|' /C calc' is withdrawn: left out"});
  warnings.clear();
  EXPECT_EQ(lines(Export(CsvLayout::kCanvas, warnings)).size(), 4u);  // heading, points, two
  EXPECT_EQ(warnings.size(), 1u);

  // Back in: the hand-typed ID matches, and "EX" excuses a cell.
  const GradeImportResult result =
      Import("ID number,Quiz 1,Essay\r\nS-1003,ex,\r\nS-1001,90,\r\n", true, "ALG1");
  ASSERT_TRUE(last) << (result.problems.empty() ? "" : result.problems[0]);
  EXPECT_EQ(result.report[2], "line 2: row 3 Núñez, José (by ID)");
  EXPECT_EQ(result.report[3], "g1, row 3 Núñez, José: -5 -> EX");
  EXPECT_EQ(result.report[5], "g1, row 1 Adams, Amy: EX -> 90");
  const Gradebook back = Read("ALG1.GP1");
  EXPECT_TRUE(back.Excused(1, 3, 1));
  EXPECT_FALSE(back.Excused(1, 1, 1));
  EXPECT_EQ(back.Grade(1, 1, 1), "90");
}

TEST_F(PlatformExchangeTest, RefusalsWriteNothing) {
  const auto before = Files();
  const struct {
    const char* label;
    std::string csv;
    std::string problem;
  } cases[] = {
      {"too long for a cell", "ID number,Quiz 1\nS-1001,87.25\n",
       "grades.csv, line 2, column \"Quiz 1\": \"87.25\" does not fit g1 (Percent)"},
      {"a number in a letter column", "ID number,=A1*9\nS-1001,90\n",
       "grades.csv, line 2, column \"=A1*9\": \"90\" does not fit g3 (Letter)"},
      {"a letter in a points column", "Email address,Essay\namy.adams@school.org,B\n",
       "grades.csv, line 2, column \"Essay\": \"B\" does not fit g2 (Points)"},
      {"no column matched", "ID number,Quiz 7\nS-1001,90\n",
       "grades.csv, line 1: no column matched"},
  };
  for (const auto& c : cases) {
    const GradeImportResult result = Import(c.csv, true, "ALG1");
    EXPECT_FALSE(last) << c.label;
    ASSERT_FALSE(result.problems.empty()) << c.label;
    EXPECT_EQ(result.problems[0], c.problem) << c.label;
    EXPECT_EQ(Files(), before) << c.label;
  }

  // A class a running program holds.
  FileLock held;
  ClassLock lock(held, Path("ALG1.GP1"));
  ASSERT_TRUE(lock.Allowed());
  lock.Keep();
  const int child = fork();
  if (child == 0) {
    GradeImportResult result;
    GradeImportRequest request{"ID number,Quiz 1\nS-1001,50\n", "grades.csv", {}};
    const bool imported =
        ImportGradesCsv(folder.Path(), {"MATH", "1", "ALG1"}, request, true, result);
    _exit(!imported && result.problems == std::vector<std::string>{"ALG1 in use elsewhere"} ? 0
                                                                                            : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace mkt
