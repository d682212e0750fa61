#include "trap/error_trap.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "fileaccess/files.h"
#include "platform/headless_console.h"
#include "support/temp_folder.h"
#include "ui/screen.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;

TEST(ErrorTrapTable, MessagesAndWhatFollows) {
  struct Case {
    int code;
    const char* message;
    Afterwards afterwards;
  };
  const Case cases[] = {
      {24, "Printer not connected", Afterwards::kEndPrinting},
      {25, "Printer failure", Afterwards::kEndPrinting},
      {27, "Printer out of paper", Afterwards::kEndPrinting},
      {68, "Device Unavailable", Afterwards::kEndPrinting},
      {52, "File not found", Afterwards::kCloseMessageWindow},
      {53, "File not found", Afterwards::kCloseMessageWindow},
      {61, "Disk full", Afterwards::kCloseMessageWindow},
      {71, "Drive not ready", Afterwards::kCloseMessageWindow},
      {76, "Path not found", Afterwards::kCloseMessageWindow},
      {57, "Operation failure", Afterwards::kGoOn},
      {62, "Operation failure", Afterwards::kGoOn},
      {70, "Operation failure", Afterwards::kGoOn},
      {75, "Operation failure", Afterwards::kGoOn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureEntryFor(c.code).message, c.message) << c.code;
    EXPECT_EQ(AfterwardsFor(c.code), c.afterwards) << c.code;
  }
}

// A printer that takes lines until its failure comes up, as a device reporting
// the code would.
struct SimulatedPrinter {
  Program& program;
  int failingLine;
  int code;
  std::string received;
  int lines = 0;
  bool closed = false;

  void Send(const std::string& line) {
    if (++lines == failingLine) {
      RaiseError(program.screen, code);
      return;  // a failure that goes on has sent nothing
    }
    received += line;
  }
};

// Closes the simulated printer however the report ends.
struct PrinterCloser {
  SimulatedPrinter& printer;
  ~PrinterCloser() { printer.closed = true; }
};

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallErrorTrap(program.screen);
    PutText(console, 1, 1, "MAIN SCREEN", 0x17);
  }
  int Boxes() const { return static_cast<int>(console.Beeps().size()); }

  HeadlessConsole console;
  Program program{console};
  TempFolder folder;
};

TEST_F(ErrorTrapTest, EndPrintingEndsTheReport) {
  for (int code : {24, 25, 27, 68}) {
    console.Type(" ");  // closes the problem box
    SimulatedPrinter printer{program, 3, code, {}};
    bool finished = RunAction(program.screen, [&] {
      PrinterCloser closer{printer};
      for (int line = 1; line <= 5; ++line) printer.Send("line " + std::to_string(line) + "\n");
    });
    EXPECT_FALSE(finished) << code;
    EXPECT_TRUE(printer.closed);
    // The printer keeps what it received before the failure.
    EXPECT_EQ(printer.received, "line 1\nline 2\n");
  }
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(Boxes(), 4);
}

TEST_F(ErrorTrapTest, CloseMessageWindowEndsTheActionAndKeepsWhatWasWritten) {
  program.openClass.notSaved = true;
  console.Type(" ");

  bool finished = RunAction(program.screen, [&] {
    ASSERT_EQ(WriteFileAtomically(folder / "ALGEBRA.GP1", "class"), 0);
    RaiseError(program.screen, WriteFileAtomically(folder / "NOSUCH/ALGEBRA.CF1", "columns"));
    ADD_FAILURE() << "the save went on after Path not found";
  });

  EXPECT_FALSE(finished);
  EXPECT_EQ(Boxes(), 1);
  // Nothing the action already did is undone, and the trap leaves the flags alone.
  EXPECT_EQ(ReadBytes(folder / "ALGEBRA.GP1"), "class");
  EXPECT_TRUE(program.openClass.notSaved);
}

TEST_F(ErrorTrapTest, CloseMessageWindowWithNoWindowLeavesTheScreen) {
  PutText(console, 12, 30, "Grid", 0x17);
  console.Type(" ");
  std::string bytes;
  bool finished = RunAction(program.screen, [&] {
    RaiseError(program.screen, ReadWholeFile(folder / "ALGEBRA.CF1", bytes));
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(console.Text(12, 30, 33), "Grid");
}

TEST_F(ErrorTrapTest, GoOnContinuesAndReportsARunOfTheSameFailureOnce) {
  // Reading a folder as a file fails without ending the action.
  ASSERT_EQ(MakeFolder(folder / "ALGEBRA.GP1"), 0);
  console.Type("  ");
  std::vector<std::string> steps;
  bool finished = RunAction(program.screen, [&] {
    for (int step = 1; step <= 4; ++step) {
      std::string bytes = "untouched";
      int code = ReadWholeFile(folder / "ALGEBRA.GP1", bytes);
      EXPECT_EQ(code, 75);
      RaiseError(program.screen, code);
      steps.push_back(bytes);
    }
    RaiseError(program.screen, 70);  // a different failure is shown again
    RaiseError(program.screen, 70);
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(steps, std::vector<std::string>(4, ""));
  EXPECT_EQ(Boxes(), 2);
  EXPECT_EQ(console.KeysLeft(), 0u);

  // The next action starts with nothing remembered; outside any action every failure shows.
  console.Type("   ");
  RunAction(program.screen, [&] { RaiseError(program.screen, 75); });
  RaiseError(program.screen, 75);
  RaiseError(program.screen, 75);
  EXPECT_EQ(Boxes(), 5);
}

TEST_F(ErrorTrapTest, ANestedActionIsItsOwnRun) {
  console.Type("   ");
  bool outerFinished = RunAction(program.screen, [&] {
    RaiseError(program.screen, 70);
    bool saved = RunAction(program.screen, [&] {
      RaiseError(program.screen, 70);  // the save-first step's own failure is shown
      RaiseError(program.screen, 61);
    });
    EXPECT_FALSE(saved);
    RaiseError(program.screen, 70);  // still the outer run of 70
  });
  EXPECT_TRUE(outerFinished);
  EXPECT_EQ(Boxes(), 3);
}

TEST_F(ErrorTrapTest, AFailureWhileClosingIsShownButDoesNotCloseAgain) {
  struct FailingCloser {
    Program& program;
    ~FailingCloser() { RaiseError(program.screen, 25); }  // the device fails again on close
  };
  console.Type("  ");
  bool finished = RunAction(program.screen, [&] {
    FailingCloser closer{program};
    RaiseError(program.screen, 24);
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(Boxes(), 2);
  EXPECT_EQ(program.screen.errorTrap.actionDepth, 0);
}

TEST_F(ErrorTrapTest, NoFailureDoesNothing) {
  RaiseError(program.screen, 0);
  EXPECT_EQ(Boxes(), 0);
}

TEST_F(ErrorTrapTest, TheBoxCarriesTheCodeAndMessage) {
  // A console that looks at the screen while the box waits for its key.
  struct PeekingConsole : HeadlessConsole {
    std::string title, message;
    void Flush() override {
      title = Text(10, 25, 54);
      message = Text(12, 28, 53);
    }
  };
  PeekingConsole peeking;
  Program other(peeking);
  InstallErrorTrap(other.screen);
  peeking.Type(" ");
  RunAction(other.screen, [&] { RaiseError(other.screen, 61); });
  EXPECT_NE(peeking.title.find("PROBLEM  61"), std::string::npos) << peeking.title;
  EXPECT_EQ(peeking.message.substr(0, 9), "Disk full");
}

}  // namespace
}  // namespace mkt
