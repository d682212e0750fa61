// A program killed for real (SIGKILL) at the first wait after its last key,
// as the screen is sent and before the pause that flushes the copy and
// writes it whole: the next start brings back every change typed. The first
// change after a Load writes only a copy on the class's files; if another
// program saved the class before the next start, that copy is not applied.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filing/class_recovery.h"
#include "filing/load_save.h"
#include "recovery/found_copies.h"
#include "recovery/recovery_format.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

// A program on start, with the recovery copy kept, as start-up leaves it.
struct RunOn {
  explicit RunOn(const std::string& start) {
    program.settings.startFolder = start;
    program.screen.colors = ColorSchemeFor(kColor);
    KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  }
  HeadlessConsole console;
  Program program{console};
};

void LoadAlg1(RunOn& run) {
  run.console.Type("MATH\r1\rALG1\r");
  LoadFile(run.program.openClass, run.program.screen, run.program.settings);
}

// The keys typed in a child process on the class loaded (the teacher pausing
// before those after the pause), which is killed at the first wait once
// they are all taken.
void TypeAndKill(const std::string& start, const std::vector<Keystrokes>& keys,
                 const std::vector<Keystrokes>& afterPause = {}, bool load = true) {
  const pid_t child = ::fork();
  if (child == 0) {
    RunOn run(start);
    if (load) LoadAlg1(run);
    if (load && run.program.openClass.book.LastName(1) != "Adams") ::_exit(2);
    run.console.PressAll(keys);
    if (!afterPause.empty()) {
      run.console.Pause();
      run.console.PressAll(afterPause);
    }
    run.console.OnWait([](const HeadlessConsole& c) {
      if (c.KeysLeft() == 0) ::kill(::getpid(), SIGKILL);
    });
    try {
      MainLoop(run.program);
    } catch (...) {
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// The newest copy the killed program left: whole or on the class's files.
std::string CopyLeft(const std::string& start) {
  RecoveryCopy newest;
  bool found = false;
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(start + "/.marktally/recovery", none)) {
    RecoveryCopy copy;
    if (ReadRecoveryCopy(testing::ReadBytes(entry.path()), copy) &&
        (!found || copy.sequence > newest.sequence)) {
      newest = copy;
      found = true;
    }
  }
  return !found ? "none" : newest.onClassFiles ? "on files" : "whole";
}

// The class of these students saved as MATH/ALG1.GP1 by a program that then ends.
void SaveAlg1(const std::string& start, const std::vector<const char*>& lastNames) {
  RunOn first(start);
  for (std::size_t row = 0; row < lastNames.size(); ++row) {
    first.program.openClass.book.SetLastName(static_cast<int>(row) + 1, lastNames[row]);
  }
  first.console.Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(first.program.openClass, first.program.screen, first.program.settings));
}

TEST(RecoveryKillTest, EveryChangeTypedComesBackAfterAKillBeforeThePause) {
  const Key right = key::kRight;
  struct Case {
    const char* what;
    std::vector<Keystrokes> keys;
    std::vector<Keystrokes> afterPause;
    const char* copyLeft;
    std::vector<const char*> grades;  // g1 of rows 1 and 2 after the next start
  };
  const Case cases[] = {
      {"the first change after a Load", {right, right, "87\r"}, {}, "on files", {"87", ""}},
      {"two changes after a Load, no pause",
       {right, right, "87\r", "90\r"},
       {},
       "on files",
       {"87", "90"}},
      {"a change after the pause that wrote the copy whole",
       {right, right, "87\r"},
       {"90\r"},
       "whole",
       {"87", "90"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder start;
    ASSERT_NO_FATAL_FAILURE(SaveAlg1(start.Path(), {"Adams", "Baker"}));
    TypeAndKill(start.Path(), c.keys, c.afterPause);
    EXPECT_EQ(CopyLeft(start.Path()), c.copyLeft);
    RunOn next(start.Path());
    next.console.Type("y\r");
    ASSERT_TRUE(StartRecovery(next.program.openClass, next.program.screen, next.program.settings));
    EXPECT_EQ(next.program.openClass.book.LastName(1), "Adams");
    EXPECT_EQ(next.program.openClass.book.Grade(1, 1, 1), c.grades[0]);
    EXPECT_EQ(next.program.openClass.book.Grade(1, 2, 1), c.grades[1]);
    EXPECT_TRUE(next.program.openClass.notSaved);
    EXPECT_EQ(next.program.openClass.currentFileName, start / "MATH/ALG1.GP1");
  }
}

// The lock and slot made ready at the Load, left by a kill before any change
// with the start of a copy on the class's files and nothing after it: no
// copy, so the next start asks nothing and clears them away.
TEST(RecoveryKillTest, AClassKilledUnchangedAfterALoadLeavesNothing) {
  testing::TempFolder start;
  ASSERT_NO_FATAL_FAILURE(SaveAlg1(start.Path(), {"Adams"}));
  TypeAndKill(start.Path(), {Keystrokes(key::kRight), Keystrokes(key::kDown)});
  ASSERT_EQ(CopyLeft(start.Path()), "on files");  // the files made ready
  RunOn next(start.Path());
  EXPECT_FALSE(StartRecovery(next.program.openClass, next.program.screen, next.program.settings));
  EXPECT_EQ(next.program.openClass.currentFileName, "");
  EXPECT_TRUE(fs::is_empty(start / ".marktally/recovery"));
}

// A menu item's step is named when the item ends, after its changes were
// written: killed at the next wait, the recovered step still has its name.
TEST(RecoveryKillTest, AMenuItemsStepKeepsItsName) {
  testing::TempFolder start;
  // A new class: a student, then F3, Categories (the last item), a
  // category's name, a pause in the window (the copy is written whole), Esc.
  TypeAndKill(
      start.Path(),
      {"Adams\r", Keystrokes(key::kF3), Keystrokes(key::kUp), Keystrokes(key::kEnter), "Tests\r"},
      {Keystrokes(key::kEsc)}, false);
  RunOn next(start.Path());
  next.console.Type("y\r");
  ASSERT_TRUE(StartRecovery(next.program.openClass, next.program.screen, next.program.settings));
  const UndoHistory& history = next.program.openClass.history;
  ASSERT_FALSE(history.Data().steps.empty());
  EXPECT_EQ(next.program.openClass.book.Category(1).name, "Tests");
  EXPECT_EQ(history.StepName(static_cast<int>(history.Data().steps.size()) - 1), "Categories");
}

// The class saved by another program between the kill and the next start:
// the copy's records stood on the files as they were, so they are not
// applied to the new ones, and no class is offered; the copy is kept aside.
TEST(RecoveryKillTest, ACopyOnFilesSavedOverSinceIsSetAsideNotApplied) {
  testing::TempFolder start;
  ASSERT_NO_FATAL_FAILURE(SaveAlg1(start.Path(), {"Adams"}));
  TypeAndKill(start.Path(), {Keystrokes(key::kRight), Keystrokes(key::kRight), "87\r"});
  ASSERT_EQ(CopyLeft(start.Path()), "on files");
  {
    RunOn other(start.Path());
    LoadAlg1(other);
    other.program.openClass.book.SetLastName(2, "Baker");
    ASSERT_TRUE(SaveFile(other.program.openClass, other.program.screen, other.program.settings));
  }
  RunOn next(start.Path());
  next.console.Type("y\r");
  EXPECT_FALSE(StartRecovery(next.program.openClass, next.program.screen, next.program.settings));
  EXPECT_EQ(next.program.openClass.book.Grade(1, 1, 1), "");
  EXPECT_EQ(next.program.openClass.currentFileName, "");
  EXPECT_EQ(CopyLeft(start.Path()), "on files");  // kept, as the class's previous copy
  EXPECT_TRUE(RecoveryKeys(start.Path()).empty());
}

}  // namespace
}  // namespace mkt
