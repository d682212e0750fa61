/*
 * Checks the printed report on single students, both byte for byte and by its layout on the page.
 * A small class is built in memory, a printer type's control strings are copied into the settings,
 * and the report comes back as one string. That string is compared with a stored fixture, or cut
 * at its form feeds into sheets and lines whose positions and widths are checked. The type has to
 * be chosen before the report is made, because the report takes its control strings and text form
 * from the settings.
 */
#include "printing/student_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "codepage/utf8.h"
#include "model/grade_computation.h"
#include "platform/headless_console.h"
#include "printing/printer_setup.h"
#include "support/book_edit.h"

namespace mkt {
namespace {

// Read in binary so that CR LF, form feeds and printer codes reach the comparison unchanged. A
// file that doesn't open fails the test but lets it run on with an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MARKTALLY_FIXTURES) + "/reports/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sheets of a report, each without its form feed, split into lines.
std::vector<std::vector<std::string>> Sheets(const std::string& report, const std::string& end) {
  std::vector<std::vector<std::string>> sheets;
  std::size_t at = 0;
  // Only text closed by a form feed becomes a sheet. Anything after the last one is left out of
  // the result and shows up in the size check below instead.
  for (std::size_t ff = report.find('\f'); ff != std::string::npos; ff = report.find('\f', at)) {
    std::vector<std::string>& lines = sheets.emplace_back();
    const std::string sheet = report.substr(at, ff - at);
    for (std::size_t from = 0; from < sheet.size();) {
      // Without a further line end the count passed to substr is huge and is cut to what remains,
      // so an unended last line is kept whole. A sheet that does finish with a line end gets no
      // empty line added after it.
      const std::size_t next = sheet.find(end, from);
      lines.push_back(sheet.substr(from, next - from));
      from = next == std::string::npos ? sheet.size() : next + end.size();
    }
    at = ff + 1;
  }
  EXPECT_EQ(at, report.size()) << "the report ends with a form feed";
  return sheets;
}

// Counts characters, not bytes: an A with diaeresis takes two bytes but one column.
std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();
       i += DecodeUtf8(std::string_view(text).substr(i)).length) {
    ++count;
  }
  return count;
}

class StudentReportTest : public ::testing::Test {
 protected:
  // The file name and date are pinned so that the fixtures match on whatever day the tests run.
  void SetUp() override {
    program.openClass.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
    console.SetToday("05-20-1992");
  }

  // The entry is an index into the printer control table. All four settings are replaced together,
  // so nothing of a type used earlier in the same test stays behind.
  void UseType(int entry) {
    const PrinterControl& control = PrinterControlTable()[entry];
    program.settings.printerInit = control.init;
    program.settings.condensedOn = control.condensedOn;
    program.settings.condensedOff = control.condensedOff;
    program.settings.plainText = control.plainText;
  }

  void Column(int number, const std::string& description, std::int16_t type,
              const std::string& possible = "") {
    EditColumn(book(), number, [&](GradeColumn& column) {
      column.description = description;
      column.scoreType = type;
      column.pointsPossible = possible;
    });
  }

  // Baker, Zoe (row 2): each kind of grade, an excused quiz, the lowest quiz
  // dropped, and two categories. Quizzes: 88 (45 dropped, the excused one
  // left out). Tests: (85 + 85 + 0) / 3 = 56.67. Average: (40 x 88 + 60 x
  // 56.67) / 100 = 69.2, a D.
  void BuildClass() {
    Gradebook& b = book();
    b.SetLastName(1, "Adams");
    b.SetFirstName(1, "Ann");
    b.SetLastName(2, "Baker");
    b.SetFirstName(2, "Zo\x89");  // code page 437 e with diaeresis
    // The ID ends in a two-byte UTF-8 character while the first name above ends in a single code
    // page byte, so one report is given both encodings.
    b.SetStudentId(2, "S1002\xC3\xA9");
    b.SetFirstName(3, "Carl");  // no last name: no student
    b.SetLastName(5, "Cole");
    Column(1, "Quiz 1", kPercentageCorrect);
    Column(2, "Essay", kPointsCorrect, "20");
    Column(3, "", kLetterGrade);
    Column(4, "Quiz 2", kPercentageCorrect);
    Column(5, "Quiz 3", kPercentageCorrect);
    Column(6, "Project", kPercentageCorrect);
    Column(9, "Final", kPercentageCorrect);
    b.SetGrade(1, 2, 1, "88");
    // 17 of 20 points is 85 percent, and the points and the percentage are both stored.
    b.SetPoints(1, 2, 2, "17");
    b.SetGrade(1, 2, 2, "85");
    b.SetGrade(1, 2, 3, "85");
    b.SetExcused(1, 2, 4, true);
    b.SetGrade(1, 2, 5, "45");
    b.SetGrade(1, 2, 6, "I");
    b.SetGrade(1, 5, 1, "70");
    b.SetWithdrawn(5, true);
    GradeCategory quizzes{"Quizzes", 40, 1, {}};
    quizzes.numbers.set(1).set(4).set(5);
    GradeCategory tests{"Tests", 60, 0, {}};
    tests.numbers.set(2).set(3).set(6).set(9);
    b.SetCategory(1, quizzes);
    b.SetCategory(2, tests);
    // Comes last, since the averages depend on the grades, the excused cell and the categories set
    // above.
    RecomputeAllFigures(b);
  }

  std::string Report(const std::vector<int>& rows) {
    return StudentReport(program.openClass, program.settings, console.Today(), rows);
  }

  Gradebook& book() { return program.openClass.book; }

  // Declared before the program, which is constructed with it.
  HeadlessConsole console;
  Program program{console};
};

TEST_F(StudentReportTest, OneStudentAgainstTheExpectedBytes) {
  BuildClass();
  struct Case {
    int type;
    const char* fixture;
  };
  for (const Case& c :
       {Case{kPlainTextType, "student_report_plain.txt"}, Case{2, "student_report_epson.bin"}}) {
    SCOPED_TRACE(c.fixture);
    UseType(c.type);
    EXPECT_EQ(Report({2}), Fixture(c.fixture));
  }
}

TEST_F(StudentReportTest, AllStudentsIsOnePagePerNamedStudent) {
  BuildClass();
  UseType(kPlainTextType);
  const std::vector<int> rows = StudentReportRows(program.openClass, true, 0);
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 5}));
  const auto sheets = Sheets(Report(rows), "\r\n");
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0][2], "        Student: Adams, Ann");
  // Only the grade numbers with a description: g3 has neither it nor a grade.
  EXPECT_EQ(sheets[0].size(), 4u + 2 + 6 + 4 + 2);
  EXPECT_EQ(sheets[0][6], "        Quiz 1                Percentage Correct");
  // The grade lines start at index 6. Quiz 1 and Essay take 6 and 7, and with number 3 skipped
  // Quiz 2 lands on 8.
  EXPECT_EQ(sheets[0][8], "        Quiz 2                Percentage Correct");
  EXPECT_EQ(sheets[0].back(), "        Average: -");
  EXPECT_EQ(sheets[2][2], "        Student: Cole");
  EXPECT_EQ(sheets[2].back(), "        Average: W (withdrawn)");

  // The student under the cursor, or none on a row without a name.
  EXPECT_EQ(StudentReportRows(program.openClass, false, 2), std::vector<int>{2});
  EXPECT_TRUE(StudentReportRows(program.openClass, false, 3).empty());
}

// Every field at its longest and every grade number filled: the lines stay
// within 80 columns, the sheets within 60 lines, and a student who needs a
// second sheet gets the heading on it again.
TEST_F(StudentReportTest, FullestStudentFitsTheSheets) {
  Gradebook& b = book();
  b.SetLastName(1, std::string(15, '\x8E'));  // code page 437 A with diaeresis
  b.SetFirstName(1, std::string(15, 'W'));
  b.SetStudentId(1, std::string(20, '9'));
  program.openClass.currentFileName = "/home/teacher/SUBJECTS/CLASSNAM.GP8";
  for (int n = 1; n <= kGradeNumbers; ++n) {
    Column(n, std::string(20, 'D'), kPointsCorrect, "999");
    b.SetPoints(PageOf(n), 1, ColumnOf(n), "999.5");
    b.SetGrade(PageOf(n), 1, ColumnOf(n), "100");
  }
  for (int index = 1; index <= kMostCategories; ++index) {
    GradeCategory category{std::string(15, 'C'), 100, 9, {}};
    // Deals the grade numbers out in turn, so that each belongs to exactly one category and all
    // the categories are in use.
    for (int n = index; n <= kGradeNumbers; n += kMostCategories) category.numbers.set(n);
    b.SetCategory(index, category);
  }
  RecomputeAllFigures(b);
  for (int type : {1, 3, kPlainTextType}) {
    SCOPED_TRACE(type);
    UseType(type);
    const std::string report = Report({1});
    // The init string is cut off first, or its bytes would count towards the width of the first
    // line. Plain text ends its lines with CR LF, the printer types with LF alone.
    const auto sheets = Sheets(report.substr(program.settings.printerInit.size()),
                               type == kPlainTextType ? "\r\n" : "\n");
    ASSERT_EQ(sheets.size(), 2u);
    for (const auto& sheet : sheets) {
      EXPECT_LE(sheet.size(), static_cast<std::size_t>(kStudentReportPageLines));
      EXPECT_EQ(sheet[2].substr(0, 17), "        Student: ");
      for (const std::string& line : sheet) {
        // Plain text is measured in characters because the accented last name takes two bytes a
        // letter there; in the printer types one byte is one column.
        EXPECT_LE(type == kPlainTextType ? Utf8Length(line) : line.size(), 80u) << line;
      }
    }
    EXPECT_NE(report.find("999.5/999*"), std::string::npos);
  }
}

}  // namespace
}  // namespace mkt
