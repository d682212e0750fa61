#include "printing/reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/program.h"
#include "platform/headless_console.h"
#include "printing/printer_setup.h"
#include "support/book_edit.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

// Printer strings per family, straight from the printer type table.
struct PrinterStrings {
  std::string init, on, off;
};
const PrinterStrings kIbm{"", "\x0F", "\x12"};
const PrinterStrings kEpson{"\x1B\x40", "\x0F", "\x12"};
const PrinterStrings kHp{"\x1B&l0L\x1B&l67F\x1B&l1E", "\x1B(s17H", "\x1B(s10H"};

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MARKTALLY_FIXTURES) + "/reports/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The expected files were made by a separate script written from the report
// layout, then checked by hand: file sizes add up field by field (class list:
// 1 + 37 + 49 + 4 + 52 + 4 x 104 + 1 = 560 bytes; HP grades: 22 + 37 + 49 + 4 +
// 2 x (17 + 117 + 233 + 4 x 234 + 1) + 8 = 2728), the HP stream opens with
// 1B 26 6C 30 4C and ends 1B 28 73 31 30 48 0D 0A, the Epson class list opens
// 1B 40 0A, every student line has its 0D before the underline, and the bars of
// the heading stand above those of the student lines (columns 42 and 50).
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.openClass.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
    console.SetToday("05-20-1992");
  }

  void UsePrinter(const PrinterStrings& strings) {
    program.settings.printerInit = strings.init;
    program.settings.condensedOn = strings.on;
    program.settings.condensedOff = strings.off;
  }

  void Name(int row, const std::string& last, const std::string& first) {
    program.openClass.book.SetLastName(row, last);
    program.openClass.book.SetFirstName(row, first);
  }

  // Rows 1, 2 and 5 named, row 3 with only a first name, row 12 with a name
  // longer than the roster takes (as a class file can bring it in).
  void BuildClass() {
    Gradebook& book = program.openClass.book;
    Name(1, "Adams", "Ann");
    Name(2, "Baker", "Bob");
    Name(3, "", "Carl");
    Name(5, "Featherstonehau", "Maximilian");
    Name(12, "Oconnor-Whitfield", "Pat");
    book.SetGrade(1, 1, 1, "80");
    book.SetGrade(1, 1, 2, "90");
    book.SetGrade(2, 1, 1, "I");
    book.studentAverage[1] = static_cast<float>(260 / 3.5);  // 74.28571
    book.SetGrade(1, 3, 1, "70");                            // a row without a last name, left out
    book.SetGrade(1, 5, 1, "100");
    book.SetGrade(1, 5, 3, "I");
    book.SetGrade(1, 5, 4, "12500");  // a computed percentage longer than the field
    book.studentAverage[5] = 85.5f;
    book.SetGrade(1, 12, 1, "55");
    book.SetGrade(3, 12, 2, "65");
    book.studentAverage[12] = 0.5f;
    // Page 2 holds a grade but its flag is 0, so it is not printed.
    book.SetPageFlag(1, 1);
    book.SetPageFlag(3, 1);
  }

  HeadlessConsole console;
  Program program{console};
};

TEST_F(ReportTest, ClassListWithNamedRows) {
  UsePrinter(kIbm);
  BuildClass();
  const std::string report =
      ClassListReport(program.openClass, program.settings, program.screen.console.Today());
  EXPECT_EQ(report, Fixture("class_list_ibm.bin"));
  EXPECT_EQ(report.substr(0, 2), "\n ");
}

TEST_F(ReportTest, ClassListOfASavedClassWithoutNames) {
  UsePrinter(kEpson);
  EXPECT_EQ(ClassListReport(program.openClass, program.settings, program.screen.console.Today()),
            Fixture("class_list_epson_no_names.bin"));
}

TEST_F(ReportTest, GradesReports) {
  struct Case {
    const char* fixture;
    PrinterStrings printer;
    GradeDisplay display;
    bool noPages;
  };
  const Case cases[] = {
      {"grades_hp_percent.bin", kHp, kDisplayPercentage, false},
      {"grades_ibm_letter.bin", kIbm, kDisplayLetter, false},
      {"grades_epson_no_pages.bin", kEpson, kDisplayPercentage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    program.openClass.book = Gradebook();
    UsePrinter(c.printer);
    BuildClass();
    program.openClass.book.SetGradeDisplay(c.display);
    if (c.noPages) SetPageFlags(program.openClass.book, {});
    const std::string report =
        GradesReport(program.openClass, program.settings, program.screen.console.Today());
    EXPECT_EQ(report, Fixture(c.fixture));
    const std::string end = c.printer.off + "\r\n";
    EXPECT_EQ(GradesReportEnd(program.openClass, program.settings), end);
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to, bool all) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
    if (!all) break;
  }
  return text;
}

// An excused cell prints EX in its place and a withdrawn student W as the
// average, in either display; every other byte is the class's report as it
// would be without them.
TEST_F(ReportTest, GradesReportsWithExcusedCellsAndAWithdrawnStudent) {
  struct Case {
    const char* fixture;
    PrinterStrings printer;
    GradeDisplay display;
    const char* adamsAverage;
    const char* bakerPage1;
  };
  const Case cases[] = {
      {"grades_hp_percent.bin", kHp, kDisplayPercentage, " 74.2", "|  0    |      |      |      |"},
      {"grades_ibm_letter.bin", kIbm, kDisplayLetter, "C    ", "| F     |      |      |      |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    program.openClass.book = Gradebook();
    UsePrinter(c.printer);
    BuildClass();
    program.openClass.book.SetGradeDisplay(c.display);
    program.openClass.book.SetExcused(1, 2, 3, true);
    program.openClass.book.SetWithdrawn(1, true);
    std::string expected =
        Replaced(Fixture(c.fixture), std::string("Ann              | ") + c.adamsAverage,
                 "Ann              | W    ", true);
    const std::string baker = c.bakerPage1;
    expected = Replaced(expected, "Bob              " + baker,
                        "Bob              " + baker.substr(0, 23) + " EX   |", false);
    EXPECT_EQ(GradesReport(program.openClass, program.settings, program.screen.console.Today()),
              expected);
  }
}

TEST_F(ReportTest, GradesPageFlaggedWithoutStudents) {
  UsePrinter(kIbm);
  program.openClass.book.SetPageFlag(2, 1);
  EXPECT_EQ(GradesReport(program.openClass, program.settings, program.screen.console.Today()),
            Fixture("grades_ibm_empty_page.bin"));
}

// The plain-text form of a report, made from the IBM bytes by hand: no
// condensed type, CR LF at every line end, and the CR that would overprint the
// underscores becomes a line end of its own.
std::string PlainFromIbm(const std::string& ibm) {
  std::string text;
  for (std::size_t i = 0; i < ibm.size(); ++i) {
    const char byte = ibm[i];
    if (byte == '\x0F' || byte == '\x12') continue;
    if (byte == '\n' && (i == 0 || ibm[i - 1] != '\r')) text += '\r';
    text += byte;
    if (byte == '\r' && (i + 1 == ibm.size() || ibm[i + 1] != '\n')) text += '\n';
  }
  return text;
}

TEST_F(ReportTest, PlainTextReportsReadRightWithoutOverprinting) {
  BuildClass();
  program.openClass.book.SetGradeDisplay(kDisplayLetter);
  const PrinterControl& plain = PrinterControlTable()[kPlainTextType];
  UsePrinter({plain.init, plain.condensedOn, plain.condensedOff});
  program.settings.plainText = plain.plainText;
  EXPECT_EQ(ClassListReport(program.openClass, program.settings, program.screen.console.Today()),
            PlainFromIbm(Fixture("class_list_ibm.bin")));
  // Nothing after the last page's form feed, which would make a blank sheet.
  const std::string grades =
      GradesReport(program.openClass, program.settings, program.screen.console.Today());
  const std::string ibm = PlainFromIbm(Fixture("grades_ibm_letter.bin"));
  EXPECT_EQ(grades, ibm.substr(0, ibm.size() - 2));
  EXPECT_EQ(GradesReportEnd(program.openClass, program.settings), "");
  EXPECT_EQ(grades.back(), '\f');
  // Without a page it ends its last line as the printers' reports do.
  for (int page = 1; page <= kPages; ++page) program.openClass.book.SetPageFlag(page, 0);
  EXPECT_EQ(GradesReportEnd(program.openClass, program.settings), "\r\n");
  program.openClass.book.SetPageFlag(1, 1);
  // Names in code page 437 come out as UTF-8.
  Name(1, "M\x81ller", "Ann");
  EXPECT_NE(ClassListReport(program.openClass, program.settings, program.screen.console.Today())
                .find("M\xC3\xBCller"),
            std::string::npos);
}

TEST(SentStatusTextTest, NamesTheQueueAndItsStateOrTheFileAndItsFolder) {
  const PrintQueueState unknown, idleRaw{true, false, false}, stopped{true, true, false},
      driver{true, false, true};
  struct Case {
    PortKind port;
    std::string destination;
    PrintQueueState state;
    bool raw;
    std::string text;
  };
  const Case cases[] = {
      {kPortPrintQueue, "", unknown, true, "Sent to the default printer"},
      {kPortPrintQueue, "office", idleRaw, true, "Sent to printer office"},
      {kPortPrintQueue, "lab", stopped, true, "Queued on lab (the printer is stopped)"},
      {kPortPrintQueue, "raw1", stopped, false, "Queued on raw1 (stopped)"},
      {kPortPrintQueue, "HP_LaserJet_Pro_M404dn_2", stopped, true,
       "Queued on HP_LaserJet_Pro... (stopped)"},
      // The printer's codes to a queue whose driver expects something else.
      {kPortPrintQueue, "pdf", driver, true, "Queue may not read codes: Plain text"},
      {kPortPrintQueue, "pdf", driver, false, "Sent to printer pdf"},
      {kPortPrintQueue, "caf\xC3\xA9\n", idleRaw, true, "Sent to printer caf???"},
      {kPortNewFile, "/a/B-P3-grades-2026-12-01.txt", unknown, true,
       "Saved in /a/B-P3-grades-2026-12-01.txt"},
      {kPortNewFile, "/t/BIO-P3-grades-2026-12-01.txt", unknown, true,
       "/t/BIO-P3-grades-2026-12-01.txt"},
      {kPortNewFile, "/home/an/ALG1-P3-grades-2026-12-21.txt", unknown, true,
       "/home/an/ALG1-P3-grades-2026-12-21.txt"},
      {kPortNewFile, "/home/teacher/classes/ALG1-P3-grades-2026-12-21.txt", unknown, true,
       "...asses/ALG1-P3-grades-2026-12-21.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SentStatusText(c.port, c.destination, c.state, c.raw), c.text) << c.destination;
    EXPECT_LE(SentStatusText(c.port, c.destination, c.state, c.raw).size(), 38u);
  }
}

TEST_F(ReportTest, StatusTexts) {
  program.settings.printerDevice = "LPT1:BIN";
  EXPECT_EQ(ClassListStatusText(program.settings), "Printing Class List to LPT1:");
  program.settings.printerDevice = "COM2";
  EXPECT_EQ(GradesStatusText(program.settings), "Printing Grades to COM2");
  EXPECT_EQ(FileStatusText(program.openClass.currentFileName, "File: <New File>"),
            "File: /home/teacher/MATH/ALGEBRA.GP1");
  program.openClass.currentFileName.clear();
  EXPECT_EQ(FileStatusText(program.openClass.currentFileName, "File: <New File>"),
            "File: <New File>");
}

TEST_F(ReportTest, NothingToPrintUntilANameIsTypedOrTheClassSaved) {
  program.openClass.currentFileName.clear();
  EXPECT_TRUE(NothingToPrint(program.openClass));
  // Grades alone do not make a class worth printing.
  program.openClass.book.SetGrade(1, 1, 1, "90");
  program.openClass.book.SetPageFlag(1, 1);
  program.openClass.notSaved = true;
  EXPECT_TRUE(NothingToPrint(program.openClass));
  program.openClass.rosterChanged = true;
  EXPECT_FALSE(NothingToPrint(program.openClass));
  program.openClass.rosterChanged = false;
  program.openClass.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
  EXPECT_FALSE(NothingToPrint(program.openClass));
}

}  // namespace
}  // namespace mkt
