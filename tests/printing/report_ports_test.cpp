// The two newer ports: the system print queue through a stand-in `lp` that
// records its arguments and standard input, and a report file in the start
// folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "printing/print_reports.h"
#include "printing/printer_setup.h"
#include "printing/reports.h"
#include "support/environment.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::ReadBytes;
using testing::TempFolder;

using Action = void (*)(Program&, const DeviceErrorHandler&);

class ReportPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.SetToday("05-20-1992");
    program.settings.startFolder = folder.Path();
    program.printerDevices.timeoutMs = 300;
    program.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
    program.book.SetLastName(1, "Adams");
    program.book.SetFirstName(1, "\x82mile");  // code page 437 for "émile"
    program.book.SetGrade(1, 1, 1, "90");
    program.book.studentAverage[1] = 90;
    program.book.SetPageFlag(1, 1);
    InstallErrorTrap(program);
    fs::create_directories(folder / "bin");
    environment.Set("PATH", folder / "bin");
    environment.Set("LPDEST", std::nullopt);
    environment.Set("PRINTER", std::nullopt);
  }

  // A stand-in lp: the script's body runs after it has noted its arguments.
  void StandInLp(const std::string& body) {
    const std::string path = folder / "bin/lp";
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (folder / "lp.argv") << "'\n"
                        << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  void StandInLpThatPrints() { StandInLp("/bin/cat > '" + (folder / "lp.stdin") + "'"); }
  std::string Status() const { return console.Text(25, 2, 39); }
  static std::string Padded(std::string text) {
    text.resize(38, ' ');
    return text;
  }
  DeviceErrorHandler Record() {
    return [this](int code) { codes.push_back(code); };
  }
  std::string Report(Action action) {
    return action == PrintClassList ? ClassListReport(program) : GradesReport(program);
  }

  TempFolder folder;
  HeadlessConsole console;
  Program program{console};
  Environment environment;
  std::vector<int> codes;
};

TEST_F(ReportPortsTest, PrintQueueGetsTheReportsBytesRawOrAsText) {
  StandInLpThatPrints();
  program.settings.printerDevice = "LP";
  struct Case {
    Action action;
    int printerType;
    std::optional<std::string> lpdest, printer;
    std::string arguments, status;
  };
  const Case cases[] = {
      {PrintClassList, 1, {}, {}, "-o\nraw\n", "Sent to the default printer"},
      {PrintGrades, 3, {}, "office", "-o\nraw\n-d\noffice\n", "Sent to printer office"},
      // LPDEST comes first; a name that looks like an option stays a name.
      {PrintGrades, 2, "-x", "office", "-o\nraw\n-d\n-x\n", "Sent to printer -x"},
      {PrintClassList, kPlainTextType, {}, {}, "", "Sent to the default printer"},
      {PrintGrades, kPlainTextType, "hall", {}, "-d\nhall\n", "Sent to printer hall"},
  };
  for (const Case& c : cases) {
    Environment destination;
    destination.Set("LPDEST", c.lpdest);
    destination.Set("PRINTER", c.printer);
    SetPrinterType(program, c.printerType);
    fs::remove(folder / "lp.stdin");
    c.action(program, Record());
    EXPECT_TRUE(codes.empty()) << c.arguments;
    EXPECT_EQ(ReadBytes(folder / "lp.argv"), c.arguments);
    EXPECT_EQ(ReadBytes(folder / "lp.stdin"), Report(c.action)) << c.arguments;
    EXPECT_EQ(Status(), Padded(c.status));
  }
  // The plain-text form is UTF-8, as the queue's text filter expects.
  EXPECT_NE(ReadBytes(folder / "lp.stdin").find("\xC3\xA9mile"), std::string::npos);
}

TEST_F(ReportPortsTest, PrintQueueFailuresHaveTheirCodes) {
  program.settings.printerDevice = "LP";
  struct Case {
    const char* name;
    std::optional<std::string> lp;  // the stand-in's body; none for no lp at all
    int code;
  };
  const Case cases[] = {
      {"no print system", std::nullopt, kDeviceUnavailable},
      {"lp refuses the job", "exit 1", kPrinterFailure},
      {"lp reads the job, then fails", "/bin/cat >/dev/null; exit 2", kPrinterFailure},
      {"lp killed", "kill -9 $$", kPrinterFailure},
      {"lp never ends", "exec /bin/sleep 30", kPrinterNotConnected},
  };
  for (Action action : {PrintClassList, PrintGrades}) {
    for (const Case& c : cases) {
      fs::remove(folder / "bin/lp");
      if (c.lp) StandInLp(*c.lp);
      codes.clear();
      action(program, Record());
      EXPECT_EQ(codes, std::vector<int>{c.code}) << c.name;
      EXPECT_EQ(Status(), Padded("File: /home/teacher/MATH/ALGEBRA.GP1")) << c.name;
    }
  }
}

TEST_F(ReportPortsTest, ReportFilesAreNewFilesNamedForClassReportAndDay) {
  program.settings.printerDevice = "FILE";
  std::ofstream(folder / "ALGEBRA-P1-grades-1992-05-20.prn") << "an older report";
  struct Case {
    Action action;
    int printerType;
    std::string name;
  };
  const Case cases[] = {
      {PrintClassList, 1, "ALGEBRA-P1-classlist-1992-05-20.prn"},
      {PrintClassList, 3, "ALGEBRA-P1-classlist-1992-05-20-2.prn"},
      {PrintGrades, 1, "ALGEBRA-P1-grades-1992-05-20-2.prn"},
      {PrintGrades, 1, "ALGEBRA-P1-grades-1992-05-20-3.prn"},
      {PrintGrades, kPlainTextType, "ALGEBRA-P1-grades-1992-05-20.txt"},
  };
  for (const Case& c : cases) {
    SetPrinterType(program, c.printerType);
    c.action(program, Record());
    EXPECT_EQ(ReadBytes(folder / c.name), Report(c.action)) << c.name;
    EXPECT_EQ(Status(), Padded(c.name));
  }
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(ReadBytes(folder / "ALGEBRA-P1-grades-1992-05-20.prn"), "an older report");

  // A class never saved, and a name short enough to be told where it went.
  program.currentFileName.clear();
  program.rosterChanged = true;
  console.SetToday("12-01-2026");
  PrintClassList(program, Record());
  EXPECT_TRUE(fs::exists(folder / "new-class-classlist-2026-12-01.txt"));
  EXPECT_EQ(Status(), Padded("new-class-classlist-2026-12-01.txt"));
  program.currentFileName = "/t/SCI/BIO.GP3";
  PrintGrades(program, Record());
  EXPECT_EQ(Status(), Padded("Saved in BIO-P3-grades-2026-12-01.txt"));
}

TEST_F(ReportPortsTest, AReportFileThatCannotBeWrittenLeavesNothing) {
  program.settings.printerDevice = "FILE";
  {
    testing::FileSizeLimit limit(100);
    PrintGrades(program, Record());
  }
  EXPECT_EQ(codes, std::vector<int>{61});  // disk full
  EXPECT_EQ(Status(), Padded("File: /home/teacher/MATH/ALGEBRA.GP1"));
  program.settings.startFolder = folder / "GONE";
  PrintClassList(program, Record());
  EXPECT_EQ(codes, (std::vector<int>{61, 76}));  // path not found
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "only bin/ is left";
}

}  // namespace
}  // namespace mkt
