#include "printing/print_reports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless_console.h"
#include "printing/reports.h"
#include "printing/student_report.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

class PrintActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("marktally_print_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    printer = (folder / "lp0").string();
    program.settings.printerDevices.port[1].paths = {printer, ""};
    program.settings.printerDevices.timeoutMs = 200;
    program.settings.printerDevice = "LPT1:BIN";
    program.settings.condensedOn = "\x0F";
    program.settings.condensedOff = "\x12";
  }
  void TearDown() override { fs::remove_all(folder); }

  void SavedClass() {
    program.openClass.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
    program.openClass.book.SetLastName(1, "Adams");
    program.openClass.book.SetFirstName(1, "Ann");
    program.openClass.book.SetGrade(1, 1, 1, "90");
    program.openClass.book.studentAverage[1] = 90;
    program.openClass.book.SetPageFlag(1, 1);
  }
  void PrinterReady() { std::ofstream(printer).close(); }
  std::string Printed() const {
    std::ifstream in(printer, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Status() const { return console.Text(25, 1, 39); }
  static std::string StatusOf(const std::string& text) {
    std::string row = " " + text;
    row.resize(39, ' ');
    return row;
  }

  DeviceErrorHandler Record() {
    return [this](int code) { codes.push_back(code); };
  }

  using Action = bool (*)(const OpenClass&, ScreenContext&, Settings&, const DeviceErrorHandler&);
  static constexpr Action kActions[] = {PrintClassList, PrintGrades};

  fs::path folder;
  std::string printer;
  HeadlessConsole console;
  Program program{console};
  std::vector<int> codes;
};

TEST_F(PrintActionTest, NothingToPrintAfterStartUpOrWithOnlyGrades) {
  PrinterReady();
  for (Action action : kActions) {
    for (bool withGrades : {false, true}) {
      if (withGrades) {
        program.openClass.book.SetGrade(1, 1, 1, "90");
        program.openClass.book.SetPageFlag(1, 1);
      }
      console.ClearBeeps();
      console.Type("x");
      action(program.openClass, program.screen, program.settings, Record());
      EXPECT_EQ(console.KeysLeft(), 0u);  // the problem box took its key
      ASSERT_EQ(console.Beeps().size(), 1u);
      EXPECT_EQ(console.Beeps()[0].hertz, 1800);
      EXPECT_EQ(Printed(), "");
      EXPECT_TRUE(codes.empty());
    }
  }
}

TEST_F(PrintActionTest, NoPortKnownPrintsNothing) {
  SavedClass();
  PrinterReady();
  program.settings.printerDevice.clear();
  for (Action action : kActions) {
    console.Press(key::kEsc);  // leaves the port menu without a choice
    action(program.openClass, program.screen, program.settings, Record());
    EXPECT_EQ(Printed(), "");
    EXPECT_TRUE(codes.empty());
  }
}

TEST_F(PrintActionTest, ReportsReachThePrinterAndTheStatusShowsTheFileAgain) {
  SavedClass();
  PrinterReady();
  PrintClassList(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(Printed(),
            ClassListReport(program.openClass, program.settings, program.screen.console.Today()));
  EXPECT_EQ(Status(), StatusOf("File: /home/teacher/MATH/ALGEBRA.GP1"));

  // A class never saved but with names typed prints, and says so on the status line.
  program.openClass.currentFileName.clear();
  program.openClass.rosterChanged = true;
  PrintGrades(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(Printed(),
            GradesReport(program.openClass, program.settings, program.screen.console.Today()));
  EXPECT_EQ(Status(), StatusOf("File: <New File>"));
  EXPECT_TRUE(codes.empty());
}

TEST_F(PrintActionTest, DeviceFailuresGoToTheHandlerOnce) {
  SavedClass();
  // No such device: the report ends, and the status line names the file again
  // even when the handler lets the failure pass.
  PrintClassList(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(codes, std::vector<int>{68});
  EXPECT_EQ(Status(), StatusOf("File: /home/teacher/MATH/ALGEBRA.GP1"));

  // A printer that takes nothing: the grades report opens first, then tells.
  codes.clear();
  ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
  PrintGrades(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(codes, std::vector<int>{24});

  // A handler that ends the action by throwing leaves through the action,
  // and the status line no longer says the report prints.
  codes.clear();
  EXPECT_THROW(PrintGrades(program.openClass, program.screen, program.settings,
                           [](int) { throw std::runtime_error("ended"); }),
               std::runtime_error);
  EXPECT_EQ(Status(), StatusOf("File: /home/teacher/MATH/ALGEBRA.GP1"));
}

// The question decides whose pages print: No the student under the cursor
// (nothing to print on a row without a name), Yes every named student, Esc
// nothing; a printer that takes nothing ends the report through the handler.
TEST_F(PrintActionTest, StudentReportAsksWhoseAndReachesThePrinter) {
  SavedClass();
  program.openClass.book.SetLastName(2, "Baker");
  PrinterReady();
  const auto print = [&](const std::string& answer, int row) {
    std::ofstream(printer, std::ios::trunc).close();
    console.ClearBeeps();
    console.Type(answer);
    PrintStudentReport(program.openClass, program.screen, program.settings, row, Record());
    EXPECT_EQ(console.KeysLeft(), 0u);
    return Printed();
  };
  const std::string today = console.Today();
  EXPECT_EQ(print("n\r", 2),
            StudentReport(program.openClass, program.settings, today, std::vector<int>{2}));
  EXPECT_EQ(Status(), StatusOf("File: /home/teacher/MATH/ALGEBRA.GP1"));
  EXPECT_EQ(print("y\r", 2),
            StudentReport(program.openClass, program.settings, today, std::vector<int>{1, 2}));
  EXPECT_EQ(print("\x1b", 1), "");
  EXPECT_EQ(print("n\rx", 7), "");  // the problem box takes the x
  // The question's beep, then the problem box's.
  ASSERT_EQ(console.Beeps().size(), 2u);
  EXPECT_EQ(console.Beeps()[1].hertz, 1800);
  EXPECT_TRUE(codes.empty());

  fs::remove(printer);
  ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
  console.Type("y\r");
  PrintStudentReport(program.openClass, program.screen, program.settings, 1, Record());
  EXPECT_EQ(codes, std::vector<int>{24});
}

}  // namespace
}  // namespace mkt
