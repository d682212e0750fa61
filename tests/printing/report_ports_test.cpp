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

#include "app/program.h"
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

using Action = bool (*)(const OpenClass&, ScreenContext&, Settings&, const DeviceErrorHandler&);

class ReportPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.SetToday("05-20-1992");
    program.settings.startFolder = folder.Path();
    program.settings.printerDevices.timeoutMs = 300;
    program.openClass.currentFileName = "/home/teacher/MATH/ALGEBRA.GP1";
    program.openClass.book.SetLastName(1, "Adams");
    program.openClass.book.SetFirstName(1, "\x82mile");  // code page 437 for "émile"
    program.openClass.book.SetGrade(1, 1, 1, "90");
    program.openClass.book.studentAverage[1] = 90;
    program.openClass.book.SetPageFlag(1, 1);
    InstallErrorTrap(program.screen);
    fs::create_directories(folder / "bin");
    // PATH holds only this folder, so no real print tool of the machine can be found. It's also
    // why the scripts call cat and sleep by their full paths.
    environment.Set("PATH", folder / "bin");
    // Both variables can name a destination printer; a value from the developer's own environment
    // would change the arguments and status the tests expect.
    environment.Set("LPDEST", std::nullopt);
    environment.Set("PRINTER", std::nullopt);
  }

  // A stand-in lp: the script's body runs after it has noted its arguments.
  void StandInLp(const std::string& body) {
    // Each argument goes on a line of its own, quoted so that one with blanks stays whole. The
    // file is rewritten on each run, so it shows the latest call only.
    const std::string path = folder / "bin/lp";
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (folder / "lp.argv") << "'\n"
                        << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  void StandInLpThatPrints() { StandInLp("/bin/cat > '" + (folder / "lp.stdin") + "'"); }
  // Another of the print system's tools, answering with a fixed script.
  void StandInTool(const std::string& name, const std::string& body) {
    const std::string path = folder / ("bin/" + name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  // Columns 2 to 39 are 38 characters, the same width Padded fills or cuts to; the two have to
  // change together.
  std::string Status() const { return console.Text(25, 2, 39); }
  static std::string Padded(std::string text) {
    text.resize(38, ' ');
    return text;
  }
  // Notes the code and the bottom row under the problem box.
  DeviceErrorHandler Record() {
    return [this](int code) {
      codes.push_back(code);
      std::string row = console.Text(25, 2, 80);
      // Trailing blanks are cut. On an empty row find_last_not_of gives npos, and adding 1 wraps
      // it to 0, so the recorded answer is an empty string.
      answers.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    };
  }
  // The expected bytes come from the report functions themselves, under the current settings.
  // These tests therefore check that a report arrives unaltered, not how it is laid out. Any
  // action other than PrintClassList counts as the grades report.
  std::string Report(Action action) {
    return action == PrintClassList
               ? ClassListReport(program.openClass, program.settings,
                                 program.screen.console.Today())
               : GradesReport(program.openClass, program.settings, program.screen.console.Today());
  }

  TempFolder folder;
  HeadlessConsole console;
  Program program{console};
  Environment environment;
  std::vector<int> codes;
  std::vector<std::string> answers;
};

// Each row gives a printer type and the two destination variables, then the exact arguments lp
// must receive and the status that follows. Printer codes travel with the raw option; plain text
// names its format instead, so the queue may filter it.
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
      // Text says so, and the grades report asks for condensed type.
      {PrintClassList,
       kPlainTextType,
       {},
       {},
       "-o\ndocument-format=text/plain\n-o\nlpi=10\n",
       "Sent to the default printer"},
      {PrintGrades,
       kPlainTextType,
       "hall",
       {},
       "-o\ndocument-format=text/plain\n-o\ncpi=17\n-o\nlpi=10\n-d\nhall\n",
       "Sent to printer hall"},
  };
  for (const Case& c : cases) {
    Environment destination;
    destination.Set("LPDEST", c.lpdest);
    destination.Set("PRINTER", c.printer);
    SetPrinterType(program.screen, program.settings, c.printerType);
    // Removing the earlier job means a run that sends nothing can't pass on the bytes of the row
    // before.
    fs::remove(folder / "lp.stdin");
    c.action(program.openClass, program.screen, program.settings, Record());
    EXPECT_TRUE(codes.empty()) << c.arguments;
    EXPECT_EQ(ReadBytes(folder / "lp.argv"), c.arguments);
    EXPECT_EQ(ReadBytes(folder / "lp.stdin"), Report(c.action)) << c.arguments;
    EXPECT_EQ(Status(), Padded(c.status));
  }
  // The plain-text form is UTF-8, as the queue's text filter expects.
  EXPECT_NE(ReadBytes(folder / "lp.stdin").find("\xC3\xA9mile"), std::string::npos);
}

// The queue's name comes from lp's own reply: "lab-12" is queue lab, job 12. lpoptions is then
// asked about that queue, and its answer decides the status text.
TEST_F(ReportPortsTest, TheQueueThatTookTheJobAndItsState) {
  program.settings.printerDevice = "LP";
  StandInLp("/bin/cat >/dev/null; echo 'request id is lab-12 (1 file(s))'");
  struct Case {
    int printerType;
    std::string lpoptions;  // what the stand-in lpoptions says about "lab"
    std::string status;
  };
  // With an empty answer the status just names the queue. State 5 means stopped. A model other
  // than the raw one brings the warning about codes for type 1 but not for plain text, which
  // contains none to misread.
  const Case cases[] = {
      {1, "", "Sent to printer lab"},
      {1, "printer-make-and-model='Local Raw Printer' printer-state=3", "Sent to printer lab"},
      {1, "printer-make-and-model='Local Raw Printer' printer-state=5",
       "Queued on lab (the printer is stopped)"},
      {1, "printer-make-and-model='Generic PDF Printer' printer-state=3",
       "Queue may not read codes: Plain text"},
      {kPlainTextType, "printer-make-and-model='Generic PDF Printer' printer-state=4",
       "Sent to printer lab"},
  };
  for (const Case& c : cases) {
    SetPrinterType(program.screen, program.settings, c.printerType);
    // The script answers only when called with exactly "-p lab", so a wrong queue name or option
    // would fail the rows that expect more than the plain status. The reply comes from an
    // environment variable, which lets one script serve each row.
    StandInTool("lpoptions", "[ \"$*\" = '-p lab' ] || exit 1\necho \"$ANSWER\"");
    Environment answer;
    answer.Set("ANSWER", c.lpoptions);
    PrintGrades(program.openClass, program.screen, program.settings, Record());
    EXPECT_TRUE(codes.empty()) << c.lpoptions;
    EXPECT_EQ(Status(), Padded(c.status)) << c.lpoptions;
  }
}

// The scripts that exit with 1 without reading their input expect kDeviceUnavailable; those that
// swallow the job first expect kPrinterFailure. A killed lp is a printer failure as well, and one
// that outlasts the fixture's 300 ms is a printer not connected. Only the first line lp writes to
// its error output is shown, cut to fit the row.
TEST_F(ReportPortsTest, PrintQueueFailuresHaveTheirCodesAndTheQueuesWords) {
  program.settings.printerDevice = "LP";
  struct Case {
    const char* name;
    std::optional<std::string> lp;  // the stand-in's body; none for no lp at all
    int code;
    std::string answer;  // on the bottom row under the box
  };
  const Case cases[] = {
      {"no print system", std::nullopt, kDeviceUnavailable, "No print system here: lp not found"},
      {"no queue", "echo 'lp: Error - No default destination.' >&2; exit 1", kDeviceUnavailable,
       "lp: Error - No default destination."},
      {"no such queue",
       "echo 'lp: Error - PRINTER environment variable names default destination that does not "
       "exist.' >&2; echo more >&2; exit 1",
       kDeviceUnavailable,
       "lp: Error - PRINTER environment variable names default destination that does n"},
      {"lp refuses the job",
       "/bin/cat >/dev/null; echo 'lp: Destination \"lab\" is not accepting jobs.' >&2; exit 1",
       kPrinterFailure, "lp: Destination \"lab\" is not accepting jobs."},
      {"lp reads the job, then fails", "/bin/cat >/dev/null; exit 2", kPrinterFailure, ""},
      {"lp killed", "kill -9 $$", kPrinterFailure, ""},
      {"lp never ends", "exec /bin/sleep 30", kPrinterNotConnected, "lp did not finish in time"},
  };
  for (Action action : {PrintClassList, PrintGrades}) {
    for (const Case& c : cases) {
      // The previous row's script must go first, or the row without an lp would still find one.
      fs::remove(folder / "bin/lp");
      if (c.lp) StandInLp(*c.lp);
      codes.clear();
      answers.clear();
      action(program.openClass, program.screen, program.settings, Record());
      // Comparing the whole vector also proves the handler ran once and no second failure
      // followed.
      EXPECT_EQ(codes, std::vector<int>{c.code}) << c.name;
      ASSERT_EQ(answers.size(), 1u) << c.name;
      // Only as many characters as the row lists are compared, so an empty answer accepts any
      // text.
      EXPECT_EQ(answers[0].substr(0, c.answer.size()), c.answer) << c.name;
      // After the box: the file again, and the right half of the row as it was.
      EXPECT_EQ(Status(), Padded("File: /home/teacher/MATH/ALGEBRA.GP1")) << c.name;
      EXPECT_EQ(console.Text(25, 40, 80), std::string(41, ' ')) << c.name;
    }
  }
}

// lp gives the same error as in the "no queue" case, but here lpstat exists and reports the
// scheduler down. Its words replace lp's, since they name the cause; the code stays the same.
TEST_F(ReportPortsTest, NoSchedulerIsSaidSo) {
  program.settings.printerDevice = "LP";
  StandInLp("echo 'lp: Error - No default destination.' >&2; exit 1");
  StandInTool("lpstat", "[ \"$*\" = -r ] && echo 'scheduler is not running'");
  PrintClassList(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(codes, std::vector<int>{kDeviceUnavailable});
  EXPECT_EQ(answers, std::vector<std::string>{"lpstat: scheduler is not running"});
}

// An existing file is never overwritten: a number is added from 2 upwards until the name is free.
// The older grades report planted here pushes the first new one to "-2" and the next to "-3". The
// plain-text report ends in .txt, a name nobody holds yet, so it gets no number.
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
    SetPrinterType(program.screen, program.settings, c.printerType);
    c.action(program.openClass, program.screen, program.settings, Record());
    EXPECT_EQ(ReadBytes(folder / c.name), Report(c.action)) << c.name;
    EXPECT_EQ(Status(), Padded(SentStatusText(kPortNewFile, folder / c.name))) << c.name;
  }
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(ReadBytes(folder / "ALGEBRA-P1-grades-1992-05-20.prn"), "an older report");

  // A class never saved, and a name short enough to be told where it went.
  program.openClass.currentFileName.clear();
  // Stands for a class with names typed in but not yet saved; its report takes "new-class" in
  // place of a file name.
  program.openClass.rosterChanged = true;
  console.SetToday("12-01-2026");
  // The printer type is still plain text from the last row above, hence the .txt ending.
  PrintClassList(program.openClass, program.screen, program.settings, Record());
  EXPECT_TRUE(fs::exists(folder / "new-class-classlist-2026-12-01.txt"));
  // The shortened path is exactly 38 characters, the full width read by Status, so it needs no
  // padding.
  EXPECT_EQ(Status(), ".../new-class-classlist-2026-12-01.txt");
}

TEST_F(ReportPortsTest, AReportFileThatCannotBeWrittenLeavesNothing) {
  program.settings.printerDevice = "FILE";
  {
    // The limit lives only in this block. The grades report outgrows 100 bytes and fails midway
    // through writing, while the next report must fail for its missing folder alone.
    testing::FileSizeLimit limit(100);
    PrintGrades(program.openClass, program.screen, program.settings, Record());
  }
  EXPECT_EQ(codes, std::vector<int>{61});  // disk full
  EXPECT_EQ(Status(), Padded("File: /home/teacher/MATH/ALGEBRA.GP1"));
  program.settings.startFolder = folder / "GONE";
  PrintClassList(program.openClass, program.screen, program.settings, Record());
  EXPECT_EQ(codes, (std::vector<int>{61, 76}));  // path not found
  // Neither name carries a number, as no earlier report is in the way, and each message gives the
  // file's name without its folder.
  EXPECT_EQ(answers, (std::vector<std::string>{
                         "Cannot write ALGEBRA-P1-grades-1992-05-20.prn: File too large",
                         "Cannot create ALGEBRA-P1-classlist-1992-05-20.prn: no such folder"}));
  // A half-written report left behind would be a second entry beside bin. The test never sets a
  // printer type or port, so no config file is written here to disturb the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "only bin/ is left";
}

}  // namespace
}  // namespace mkt
