/*
 * Takes grades out of and into stored classes in the generic, Moodle and Canvas layouts. The tests
 * build a Gradebook in memory, write it with WriteClassFiles, run ExportClassCsv or
 * ImportGradesCsv on the folder, and read the files back. An import is judged by its report lines,
 * its counts and the stored class; without apply it must leave the files as they were. Student
 * matching, values that do not fit, excused and withdrawn entries, and a class locked by another
 * process are covered as well.
 */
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

// Grade columns are numbered across pages of eight: number 9 becomes page 2, column 1, and number
// 10 page 2, column 2. Points are set on each call, so leaving them out empties the cell's points.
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
  // Sets description, type and points possible together; a column described without points
  // possible loses any earlier value.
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
  // Each student lacks something different: Adams has ID and e-mail, Baker an e-mail alone, Núñez
  // neither. The export warnings and the ways of matching in the tests below depend on this.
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
  // Column 9 gets no Describe call, so it has to be exported for its grade alone, under the
  // heading g9.
  Grade(book, 1, 9, "I");
  Grade(book, 2, 1, "87.5");
  Grade(book, 2, 2, "0", "I");  // as the grid stores an "I" in points
  Grade(book, 2, 3, "75");
  Grade(book, 3, 1, "-5");
  Grade(book, 3, 2, "100", "40");
  // Averages come last because they are worked out from the grades set above. The class averages
  // are needed for the four columns in use, with 9 again landing on page 2, column 1.
  for (int row = 1; row <= 3; ++row) UpdateStudentAverage(book, row);
  for (int n : {1, 2, 3, 9}) UpdateClassAverage(book, (n - 1) / kColumns + 1, (n - 1) % 8 + 1);
  return book;
}

// Each test starts with PlatformClass stored as MATH/ALG1 in grading period 1. Tests that need
// another class overwrite those files or write a further class beside them.
class PlatformExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "MATH");
    ASSERT_EQ(WriteClassFiles(PlatformClass(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  }
  std::string Path(const std::string& name) const { return folder / ("MATH/" + name); }
  // Warnings are added to the caller's list and not replaced, so a test that checks them after
  // several exports either expects them together or clears the list in between.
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
      // rfind with position 0 can match at the start alone, which makes it a test for the prefix.
      if (name.rfind(".mkt+lock+", 0) == 0) continue;
      files[name] = ReadBytes(entry.path());
    }
    return files;
  }
  // The columns pair a grade column's number with the heading it takes its values from, for
  // headings that do not match by themselves. Whether the import succeeded is kept in last,
  // because the result is what the tests use most.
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
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
    // read the test goes on with whatever the book holds.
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
  // Each platform export says what it turned into numbers, and names the
  // students the platform cannot match by what it needs.
  const std::string numbers =
      " takes numbers only: 2 letters sent as their percentages (A 95, B 85, C 75, D 65, F 55), "
      "2 \"I\" as 0";
  // The two letters are Adams's A and Baker's C, the two "I" Adams's g9 and Baker's Essay. Núñez
  // alone lacks both ID and e-mail, while for Canvas the e-mail does not count and Baker is listed
  // too. The generic export ran first and added nothing.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "ALG1: Moodle" + numbers,
                          "ALG1: 1 student has no ID number or e-mail; Moodle cannot match them: "
                          "Núñez, José",
                          "ALG1: Canvas" + numbers,
                          "ALG1: 2 students have no SIS User ID; Canvas matches them by name only: "
                          "@Baker, =cmd|' /C calc'; Núñez, José",
                      }));

  Gradebook plain = PlatformClass();
  // With the IDs and e-mails gone, Moodle can match none of the three, and the text changes to the
  // plural.
  ClearStudentIds(plain);
  ASSERT_EQ(WriteClassFiles(plain, "LPT1", Path("ALG1.GP1"), '1'), 0);
  warnings.clear();
  Export(CsvLayout::kMoodle, warnings);
  EXPECT_EQ(warnings.back(),
            "ALG1: 3 students have no ID number or e-mail; Moodle cannot match them: Adams, Amy; "
            "@Baker, =cmd|' /C calc'; Núñez, José");
}

// A leading =, +, -, @, tab or carriage return gets an apostrophe, unless the text is a number. So
// "-5" stays as it is, while "-" alone and "-x" are marked.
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

// The class as a platform's layout gives it back: an "I" went out as 0.
Gradebook IncompleteAsZero(Gradebook book) {
  for (int page = 1; page <= kPages; ++page) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        // Letter columns are passed over, because there the 0 is read back as "I". In a points
        // column the "I" stands in the points, so both cell values are looked at.
        if (book.Column((page - 1) * kColumns + column).scoreType == kLetterGrade) continue;
        if (book.Grade(page, row, column) == "I") book.SetGrade(page, row, column, "0");
        if (book.Points(page, row, column) == "I") book.SetPoints(page, row, column, "0");
      }
    }
  }
  return book;
}

TEST_F(PlatformExchangeTest, ExportThenImportIntoACopyGivesTheSameClass) {
  const Gradebook original = PlatformClass();
  Gradebook copy = original;
  // Empties the cells of the copy but keeps its students and column descriptions, which the import
  // needs to find rows and columns.
  for (int row = 1; row <= kRows; ++row) copy.ClearCells(row);
  for (CsvLayout layout : {CsvLayout::kGeneric, CsvLayout::kMoodle, CsvLayout::kCanvas}) {
    // Written anew for each layout; otherwise grades from the layout before could hide a value
    // that this one loses.
    ASSERT_EQ(WriteClassFiles(copy, "LPT1", Path("COPY.GP1"), '1'), 0);
    std::vector<std::string> warnings;
    const std::string csv = Export(layout, warnings);
    const GradeImportResult result = Import(csv, true, "COPY");
    ASSERT_TRUE(last) << (result.problems.empty() ? "" : result.problems[0]);
    EXPECT_EQ(result.skipped, 0) << static_cast<int>(layout);
    // Both sides are read from disk, so the comparison does not depend on how storing a class may
    // change it. Comparing the file texts covers whatever the two files hold.
    const Gradebook back = Read("COPY.GP1");
    // Letters come back as letters from their percentages; only "I" is 0.
    const Gradebook expected =
        layout == CsvLayout::kGeneric ? Read("ALG1.GP1") : IncompleteAsZero(Read("ALG1.GP1"));
    EXPECT_EQ(ClassFileText(back), ClassFileText(expected)) << static_cast<int>(layout);
    EXPECT_EQ(ColumnFileText(back, "LPT1"), ColumnFileText(expected, "LPT1"))
        << static_cast<int>(layout);
  }
}

TEST_F(PlatformExchangeTest, ADryRunSaysWhatWouldChangeAndWritesNothing) {
  // Each student is found in another way: Adams by ID, Baker by e-mail in other letter case, Núñez
  // by name without accents, Zed not at all. The values also test "40.00", which becomes 40, and
  // "35,5" with a decimal comma.
  const std::string quiz =
      "Last name,First name,Email address,ID number,Quiz 3\r\n"
      "Adams,Amy,,S-1001,38\r\n"
      "BAKER,bob,Bob.Baker@school.org,,40.00\r\n"
      "Nunez,Jose,,,\"35,5\"\r\n"
      "Zed,Zoe,,,20\r\n";
  Gradebook book = PlatformClass();
  // Column 10 has no description, so its heading cannot match by itself. The import is told to
  // take "Quiz 3" for it.
  Describe(book, 10, "", kPointsCorrect, "40");
  Grade(book, 1, 10, "75", "30");
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  const auto before = Files();
  const GradeImportResult result = Import(quiz, false, "ALG1", {{10, "Quiz 3"}});
  EXPECT_TRUE(last);
  EXPECT_EQ(Files(), before);
  // Adams already has 30 points, which makes one overwriting; the other two cells are empty and
  // the report shows no old value. The unmatched Zed still counts among the four students.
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
  // Column 10 is page 2, column 2.
  EXPECT_EQ(written.Points(2, 3, 2), "35.5");
  // 35.5 of 40 points is 88.75 percent; the stored grade drops the fraction instead of rounding to
  // 89.
  EXPECT_EQ(written.Grade(2, 3, 2), "88");
  EXPECT_EQ(written.Column(10).description, "Quiz 3");
  // Grades and the description change, the stored IDs and e-mails do not.
  EXPECT_EQ(StudentIdsText(written), StudentIdsText(book));
}

// Excused grades, a withdrawn student and an ID typed by hand, out and back in.
TEST_F(PlatformExchangeTest, ExcusedAndWithdrawnGoOutAsEachLayoutTakesThem) {
  Gradebook book = PlatformClass();
  book.SetExcused(1, 1, 1, true);  // Adams's Quiz 1
  book.SetWithdrawn(2, true);      // Baker
  book.SetStudentId(3, "S-1003");  // typed by hand for Núñez
  // Must follow the excused and withdrawn marks, since they change which grades the averages
  // count.
  RecomputeAllFigures(book);
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  std::vector<std::string> warnings;
  // Splits at CRLF and needs text that ends with one, as the exports do.
  const auto lines = [](const std::string& csv) {
    std::vector<std::string> split;
    for (std::size_t at = 0; at < csv.size();) {
      const std::size_t end = csv.find("\r\n", at);
      split.push_back(csv.substr(at, end - at));
      at = end + 2;
    }
    return split;
  };
  // Adams's average leaves out the excused quiz: 85 for the essay, 95 for the A and 0 for the "I"
  // make 180 / 3 = 60. Núñez has -5 and 100, so 47.5 is shown as 47. The withdrawn Baker keeps a
  // row, with W for the average.
  EXPECT_EQ(lines(Export(CsvLayout::kGeneric, warnings)),
            (std::vector<std::string>{
                "Row,Last name,First name,Average,Quiz 1 (Percent),Essay (40 points),'=A1*9 "
                "(Letter),g9 (Percent)",
                "1,Adams,Amy,60,EX,34,A,I", "2,'@Baker,'=cmd|' /C calc',W,87.5,I,C,",
                "3,Núñez,José,47,-5,40,,"}));
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_EQ(Export(CsvLayout::kMoodle, warnings), ReadBytes(kFixtures + "/alg1_term_moodle.csv"));
  // Baker's C and "I" left with him, so one letter and one "I" remain, both from Adams.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "ALG1: @Baker, =cmd|' /C calc' is withdrawn: left out",
                          "ALG1: Moodle takes numbers only: 1 letter sent as its percentage (A "
                          "95, B 85, C 75, D 65, F 55), 1 \"I\" as 0",
                      }));
  warnings.clear();
  EXPECT_EQ(Export(CsvLayout::kCanvas, warnings), ReadBytes(kFixtures + "/alg1_term_canvas.csv"));
  EXPECT_EQ(warnings.size(), 2u);

  // Back in: the hand-typed ID matches, and "EX" excuses a cell.
  const GradeImportResult result =
      Import("ID number,Quiz 1,Essay\r\nS-1003,ex,\r\nS-1001,90,\r\n", true, "ALG1");
  ASSERT_TRUE(last) << (result.problems.empty() ? "" : result.problems[0]);
  // The report starts with one line for each of the two columns, so the students begin at index 2.
  // A student's line comes first, followed by the values.
  EXPECT_EQ(result.report[2], "line 2: row 3 Núñez, José (by ID)");
  EXPECT_EQ(result.report[3], "g1, row 3 Núñez, José: -5 -> EX");
  EXPECT_EQ(result.report[5], "g1, row 1 Adams, Amy: EX -> 90");
  const Gradebook back = Read("ALG1.GP1");
  EXPECT_TRUE(back.Excused(1, 3, 1));
  // A real grade over an excused cell also takes the mark away; if it stayed, the new 90 would not
  // count.
  EXPECT_FALSE(back.Excused(1, 1, 1));
  EXPECT_EQ(back.Grade(1, 1, 1), "90");
}

// The class the platforms' exports in the fixtures were made from: Adams
// with an ID and e-mail, Baker with an e-mail only, Núñez by name; Quiz 1,
// Essay (40 points), Quiz 2 and a Project in letters, with a grade the files
// overwrite and one they leave without a grade.
Gradebook CourseClass() {
  Gradebook book;
  const struct {
    const char* last;
    const char* first;
    const char* id;
    const char* email;
  } students[] = {{"Adams", "Amy", "S-1001", "amy.adams@school.org"},
                  {"Baker", "Bob", "", "bob.baker@school.org"},
                  {"N\xA3\xA4"
                   "ez",
                   "Jos\x82", "", ""}};
  int row = 0;
  for (const auto& student : students) {
    // The row moves on here, and the calls after it use the same row, so this one has to stay
    // first.
    book.SetLastName(++row, student.last);
    book.SetFirstName(row, student.first);
    book.SetStudentId(row, student.id);
    book.SetEmail(row, student.email);
  }
  Describe(book, 1, "Quiz 1", kPercentageCorrect);
  Describe(book, 2, "Essay", kPointsCorrect, "40");
  Describe(book, 3, "Quiz 2", kPercentageCorrect);
  Describe(book, 4, "Project", kLetterGrade);
  // Adams's 70 is overwritten by both files. Baker's 60 stays with the Moodle file, which has no
  // grade there, and becomes EX with the Canvas file.
  Grade(book, 1, 1, "70");
  Grade(book, 2, 3, "60");
  RecomputeAllFigures(book);
  return book;
}

TEST_F(PlatformExchangeTest, ThePlatformsOwnExportsComeInAsTheyAre) {
  // The counts in the last report lines add up to three students times four columns: 8 written and
  // 4 left for Moodle, 9 and 3 for Canvas. The unmatched "Student, Test" adds nothing to them.
  const struct {
    const char* file;
    std::vector<std::string> report;
    std::string applied;  // the class after --apply, in the program's own layout
  } cases[] = {
      {"moodle_grade_export.csv",
       {
           "column not matched: \"Institution\"",
           "column not matched: \"Department\"",
           "column \"Quiz: Quiz 1 (Real)\" -> g1 (Percent)",
           "column \"Assignment: Essay (Real)\" -> g2 (Points, 40 possible)",
           "column \"Quiz: Quiz 2 (Percentage)\" -> g3 (Percent)",
           "column \"Assignment: Project (Real)\" -> g4 (Letter)",
           "column not matched: \"Course total (Real)\"",
           "column not matched: \"Last downloaded from this course\"",
           "line 2: row 1 Adams, Amy (by ID)",
           "g1, row 1 Adams, Amy: 70 -> 92",
           "g2, row 1 Adams, Amy: 34",
           "g3, row 1 Adams, Amy: 85",
           "g4, row 1 Adams, Amy: A",
           "line 3: row 2 Baker, Bob (by e-mail)",
           "g1, row 2 Baker, Bob: 87.5",
           "g4, row 2 Baker, Bob: B",
           "line 4: row 3 Núñez, José (by name)",
           "g2, row 3 Núñez, José: 40",
           "g3, row 3 Núñez, José: 72.5",
           "8 grades to write (1 overwriting), 3 of 3 students matched",
           "4 cells with no grade in the file (\"-\" or empty): left as they are",
       },
       "Row,Last name,First name,Average,Quiz 1 (Percent),Essay (40 points),Quiz 2 (Percent),"
       "Project (Letter)\r\n"
       "1,Adams,Amy,89,92,34,85,A\r\n"
       "2,Baker,Bob,77,87.5,,60,B\r\n"
       "3,Núñez,José,86,,40,72.5,\r\n"},
      {"canvas_gradebook_export.csv",
       {
           "column not matched: \"SIS Login ID\"",
           "column not matched: \"Section\"",
           "column \"Quiz 1 (4101)\" -> g1 (Percent)",
           "column \"Essay (4102)\" -> g2 (Points, 40 possible)",
           "column \"Quiz 2 (4103)\" -> g3 (Percent)",
           "column \"Project (4104)\" -> g4 (Letter)",
           "column not matched: \"Current Score\"",
           "column not matched: \"Unposted Current Score\"",
           "column not matched: \"Final Score\"",
           "column not matched: \"Unposted Final Score\"",
           "line 3: row 1 Adams, Amy (by ID)",
           "g1, row 1 Adams, Amy: 70 -> 92",
           "g2, row 1 Adams, Amy: EX",
           "g3, row 1 Adams, Amy: 85",
           "g4, row 1 Adams, Amy: A",
           "line 4: row 2 Baker, Bob (by name)",
           "g1, row 2 Baker, Bob: 87.5",
           "g3, row 2 Baker, Bob: 60 -> EX",
           "g4, row 2 Baker, Bob: B",
           "line 5: row 3 Núñez, José (by name)",
           "g2, row 3 Núñez, José: 40",
           "g3, row 3 Núñez, José: 72.5",
           "line 6: student not matched: \"Student, Test\"",
           "9 grades to write (2 overwriting), 3 of 4 students matched",
           "3 cells with no grade in the file (\"-\" or empty): left as they are",
       },
       "Row,Last name,First name,Average,Quiz 1 (Percent),Essay (40 points),Quiz 2 (Percent),"
       "Project (Letter)\r\n"
       "1,Adams,Amy,90,92,EX,85,A\r\n"
       "2,Baker,Bob,86,87.5,,EX,B\r\n"
       "3,Núñez,José,86,,40,72.5,\r\n"},
  };
  for (const auto& c : cases) {
    // Each file starts from the same stored class, so the grades of the first cannot turn up in
    // the second.
    ASSERT_EQ(WriteClassFiles(CourseClass(), "LPT1", Path("COURSE.GP1"), '1'), 0);
    const std::string csv = ReadBytes(kFixtures + "/" + c.file);
    const auto before = Files();
    // The dry run comes first and supplies the report, with the files compared right after it. The
    // same import is then applied.
    GradeImportResult result = Import(csv, false, "COURSE");
    EXPECT_TRUE(last) << c.file;
    EXPECT_EQ(result.report, c.report) << c.file;
    EXPECT_EQ(result.skipped, 0) << c.file;
    EXPECT_EQ(Files(), before) << c.file;
    result = Import(csv, true, "COURSE");
    EXPECT_TRUE(last) << c.file;
    // The averages show what was counted: with Moodle, Adams has 92, 85, 85 and 95, which is 89.25
    // and shown as 89. With Canvas the excused essay drops out, and 272 / 3 gives 90.
    EXPECT_EQ(GradesCsv(Read("COURSE.GP1")), c.applied) << c.file;
  }
}

// A value that does not fit its column is named and skipped; the other
// values of the file still go in.
TEST_F(PlatformExchangeTest, ValuesThatDoNotFitAreSkippedAndTheRestGoesIn) {
  const struct {
    const char* label;
    std::string value;
    std::string report;
  } cases[] = {
      {"too long for a cell", "87.25",
       "line 2, column \"Quiz 1\": \"87.25\" does not fit g1 (Percent): skipped"},
      {"a letter in a percentage column", "B",
       "line 2, column \"Quiz 1\": \"B\" does not fit g1 (Percent): skipped"},
      {"a percentage sign without a number", "%",
       "line 2, column \"Quiz 1\": \"%\" does not fit g1 (Percent): skipped"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(WriteClassFiles(PlatformClass(), "LPT1", Path("ALG1.GP1"), '1'), 0);
    // In each case two of the three values fail: the tested one, and 90 in the letter column,
    // where just the fixed percentages such as 95 or 85 stand for a letter. The 30 between them
    // must still be stored.
    const std::string csv = "ID number,Quiz 1,Essay,=A1*9\nS-1001," + c.value + ",30,90\n";
    const GradeImportResult result = Import(csv, true, "ALG1");
    EXPECT_TRUE(last) << c.label;
    EXPECT_EQ(result.skipped, 2) << c.label;
    EXPECT_EQ(result.grades, 1) << c.label;
    const std::vector<std::string> named = {
        c.report, "g2, row 1 Adams, Amy: 34 -> 30",
        "line 2, column \"=A1*9\": \"90\" does not fit g3 (Letter): skipped"};
    // Skips three column lines and the line that names the student; the next three are the values
    // in the order of the columns.
    EXPECT_EQ(std::vector<std::string>(result.report.begin() + 4, result.report.begin() + 7), named)
        << c.label;
    EXPECT_EQ(result.report.back(), "2 values skipped: they do not fit their columns") << c.label;
    const Gradebook written = Read("ALG1.GP1");
    // Skipped values leave the grades from before in place. The letter column holds its A as 95.
    EXPECT_EQ(written.Grade(1, 1, 1), "92") << c.label;
    EXPECT_EQ(written.Points(1, 1, 2), "30") << c.label;
    EXPECT_EQ(written.Grade(1, 1, 3), "95") << c.label;
  }
}

// Each value in a column of each score type, as Adams's grade: what it
// becomes, or why it is skipped.
TEST_F(PlatformExchangeTest, ValuesAsThePlatformsWriteThem) {
  const struct {
    std::string heading;
    std::string value;
    std::string line;
  } cases[] = {
      {"Quiz 1", "85,00 %", "g1, row 1 Adams, Amy: 92 -> 85"},
      {"Quiz 1", "85.5%", "g1, row 1 Adams, Amy: 92 -> 85.5"},
      {"Quiz 1", "'-5", "g1, row 1 Adams, Amy: 92 -> -5"},
      {"Quiz 1", "Ex", "g1, row 1 Adams, Amy: 92 -> EX"},
      {"Essay", "85 %", "line 2, column \"Essay\": \"85 %\" does not fit g2 (Points): skipped"},
      {"=A1*9", "85.00", "g3, row 1 Adams, Amy: A -> B"},
      {"=A1*9", "0", "g3, row 1 Adams, Amy: A -> I"},
      {"=A1*9", "55 %", "g3, row 1 Adams, Amy: A -> F"},
      {"=A1*9", "90", "line 2, column \"=A1*9\": \"90\" does not fit g3 (Letter): skipped"},
  };
  for (const auto& c : cases) {
    // Both cells are quoted because "85,00 %" holds a comma, which would otherwise split it.
    const std::string csv = "ID number,\"" + c.heading + "\"\nS-1001,\"" + c.value + "\"\n";
    // A dry run, so each case again starts from Adams's 92 and A and none depends on the one
    // before.
    const GradeImportResult result = Import(csv, false, "ALG1");
    EXPECT_TRUE(last) << c.value;
    ASSERT_GE(result.report.size(), 3u) << c.value;
    // Index 0 names the column and index 1 the student, so the single value stands at index 2.
    EXPECT_EQ(result.report[2], c.line) << c.value;
  }
}

TEST_F(PlatformExchangeTest, RefusalsWriteNothing) {
  const auto before = Files();
  const struct {
    const char* label;
    std::string csv;
    std::string problem;
  } cases[] = {
      {"no column matched", "ID number,Quiz 7\nS-1001,90\n",
       "grades.csv, line 1: no column matched"},
      {"no heading", "\n\n", "grades.csv, no heading and no grade in the file"},
  };
  // A class a running program holds.
  FileLock held;
  // Keep is called once the lock is known to be granted, and lock and held both live to the end of
  // the test, so the class is in use during the whole import.
  ClassLock lock(held, Path("ALG1.GP1"));
  ASSERT_TRUE(lock.Allowed());
  lock.Keep();
  // The import runs in a second process, because the lock has to be met as another running program
  // would meet it.
  const int child = fork();
  if (child == 0) {
    GradeImportResult result;
    GradeImportRequest request{"ID number,Quiz 1\nS-1001,50\n", "grades.csv", {}};
    const bool imported =
        ImportGradesCsv(folder.Path(), {"MATH", "1", "ALG1"}, request, true, result);
    // A failed EXPECT in the child would not reach the parent, so the outcome travels as the exit
    // code: 0 if the import was refused with exactly this one problem. _exit keeps the child from
    // going on with the parent's test run.
    _exit(!imported && result.problems == std::vector<std::string>{"ALG1 in use elsewhere"} ? 0
                                                                                            : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED comes first because the exit code means something just for a normal end; a child
  // stopped by a signal also counts as a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace mkt
