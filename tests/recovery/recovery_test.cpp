#include <filesystem>
#include <functional>
#include <vector>

#include "app/start_up.h"
#include "fileaccess/file_lock.h"
#include "filing/class_recovery.h"
#include "filing/load_save.h"
#include "grading/class_maintenance.h"
#include "grading/grade_options_editor.h"
#include "model/grade_computation.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_log.h"
#include "recovery/recovery_writer.h"
#include "storage/class_format.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

TEST(RecoveryFormat, ReadsBackWholeCopiesAndNothingElse) {
  // Without and with the student IDs' section.
  for (const std::string ids : {"", "marktally student ids 1\n1\tS1\tbob@school.org\n"}) {
    const RecoveryCopy copy{
        7, "MATH/ALG1.GP1", "\"Smith\",\"Bob\"\r\n\"85\"\r\n", "\"MKT1.3\"\r\n", ids, ""};
    const std::string bytes = RecoveryCopyText(copy.sequence, copy.classPath, copy.classText,
                                               copy.columnText, copy.idsText);
    RecoveryCopy read;
    ASSERT_TRUE(ReadRecoveryCopy(bytes, read));
    EXPECT_EQ(read.sequence, 7u);
    EXPECT_EQ(read.classPath, copy.classPath);
    EXPECT_EQ(read.classText, copy.classText);
    EXPECT_EQ(read.columnText, copy.columnText);
    EXPECT_EQ(read.idsText, copy.idsText);

    // A copy cut anywhere, or with any byte changed, is no copy.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      EXPECT_FALSE(ReadRecoveryCopy(bytes.substr(0, size), read)) << size;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0x04);
      EXPECT_FALSE(ReadRecoveryCopy(changed, read)) << at;
    }
    // What follows a whole copy is its change log.
    ASSERT_TRUE(ReadRecoveryCopy(bytes + "log", read));
    EXPECT_EQ(read.idsText, copy.idsText);
    EXPECT_EQ(read.log, "log");
  }
}

class RecoveryTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = folder.Path();
    KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  }

  std::vector<std::string> CopyFiles() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder / ".marktally/recovery", ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The slots holding a copy with anything to recover: while none is kept,
  // the lock and the slot made ready for the next change are there, the
  // slot holding only the start of a copy on the class's files.
  std::vector<std::string> Copies() const {
    std::vector<std::string> names = CopyFiles();
    std::erase_if(names, [this](const std::string& name) {
      RecoveryCopy copy;
      return !ReadRecoveryCopy(testing::ReadBytes(folder / (".marktally/recovery/" + name)),
                               copy) ||
             NothingToRecover(copy);
    });
    return names;
  }
  // The newest whole copy on disk; false when there is none.
  bool NewestCopy(RecoveryCopy& newest) const {
    bool found = false;
    for (const std::string& name : CopyFiles()) {
      RecoveryCopy copy;
      if (name.back() < '0' || name.back() > '2') continue;
      if (!ReadRecoveryCopy(testing::ReadBytes(folder / (".marktally/recovery/" + name)), copy)) {
        continue;
      }
      if (!found || copy.sequence > newest.sequence) newest = copy;
      found = true;
    }
    return found;
  }
  Gradebook CopiedClass() const {
    RecoveryCopy copy;
    EXPECT_TRUE(NewestCopy(copy));
    Gradebook book;
    std::string device;
    UndoHistory history;
    ReadCopiedClass(copy, book, device, history);
    return book;
  }
  // Three names typed (row 1 last and first, row 2 last), the teacher pausing after each.
  void TypeNamesWithPauses() {
    for (const char* name : {"Adams\r", "Baker\r", "Clark\r"}) {
      Type(name);
      console.Pause();
    }
  }

  testing::TempFolder folder;
};

TEST_F(RecoveryTest, EachPauseAfterAChangeWritesTheCopyOnceAndIdleWaitsWriteNothing) {
  TypeNamesWithPauses();
  Press(key::kDown);  // moves change nothing
  console.Pause();
  Press(key::kUp);
  RunMainLoop();
  // Three changes, three copies: none for the waits inside the line editor
  // or after the moves.
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 3);
  const Gradebook copied = CopiedClass();
  EXPECT_EQ(copied.LastName(1), "Adams");
  EXPECT_EQ(copied.FirstName(1), "Baker");
  EXPECT_EQ(copied.LastName(2), "Clark");
}

TEST_F(RecoveryTest, ABurstOfKeysWritesTheCopyOnceAtItsEnd) {
  Type("A");
  console.TypeAhead("dams\rBaker\rClark\r");
  console.Pause();
  RunMainLoop();
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 1);
  const Gradebook copied = CopiedClass();
  EXPECT_EQ(copied.LastName(1), "Adams");
  EXPECT_EQ(copied.FirstName(1), "Baker");
  EXPECT_EQ(copied.LastName(2), "Clark");
}

TEST_F(RecoveryTest, OneTimedWakeUpFlushesTheCopyThenNoneWhileIdle) {
  program.openClass.book.SetLastName(1, "Adams");
  program.openClass.notSaved = true;
  const int wait =
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false);
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 1);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, kRecoverySyncPause);
  EXPECT_EQ(program.openClass.recovery.Counts().syncs, 0);
  // The time passed with no key: the copy goes to the disk, and no more
  // wake-ups are asked for, changed or not.
  EXPECT_LT(KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, true), 0);
  EXPECT_EQ(program.openClass.recovery.Counts().syncs, 1);
  EXPECT_LT(KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false), 0);
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 1);

  // Through the console: the wait with a time-out that passes, then one without.
  program.openClass.book.SetLastName(2, "Baker");
  console.Pause();
  Type("x");
  EXPECT_EQ(console.WaitKey(), Key::Character('x'));
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 2);
  EXPECT_EQ(program.openClass.recovery.Counts().syncs, 2);
}

TEST_F(RecoveryTest, AGradeOnAPageTurnedAwayFromInTheSameBurstIsInTheCopyAfterThePause) {
  // Beside a 0 in the column, an "I" (which counts as 0) moves no average and
  // no page flag; the page is turned before the program waits.
  program.openClass.book.SetGrade(1, 2, 1, "0");
  program.openClass.book.SetPageFlag(1, 1);
  ClassMatchesFiles(program.openClass, program.settings);  // as loaded
  Press(key::kRight);
  Press(key::kRight);
  Type("I");
  console.PressAhead(key::kEnter);
  for (int i = 0; i < kColumns; ++i) console.PressAhead(key::kRight);
  console.Pause();
  RunMainLoop();
  EXPECT_EQ(program.view.grid.page, 2);
  EXPECT_EQ(CopiedClass().Grade(1, 1, 1), "I");
}

TEST_F(RecoveryTest, NoCopyAfterSaveAfterDontSaveAtQuitOrWithoutChanges) {
  // Save As through its prompts; F5 answered "don't save"; only moves.
  TypeNamesWithPauses();
  console.Press(key::kF1);
  Press(key::kUp);
  Press(key::kUp);  // Save As
  Type("\rMATH\r1\rALG1\r");
  console.Pause();
  RunMainLoop();
  EXPECT_EQ(program.openClass.currentFileName, folder / "MATH/ALG1.GP1");
  EXPECT_FALSE(program.openClass.notSaved);
  EXPECT_TRUE(Copies().empty()) << Copies().front();

  Press(key::kDown);
  console.Pause();  // a second Down waiting at once would be dropped as a held key
  Press(key::kDown);
  Type("Davis\r");
  console.Pause();
  RunMainLoop();
  ASSERT_FALSE(CopyFiles().empty());
  console.Press(key::kF5);
  Type("n\r");
  MainLoop(program);
  EXPECT_TRUE(program.quitRequested);
  EXPECT_TRUE(CopyFiles().empty()) << CopyFiles().front();

  program.quitRequested = false;
  program.openClass.notSaved = false;
  Press(key::kDown);
  console.Pause();
  Press(key::kRight);
  console.Pause();
  RunMainLoop();
  EXPECT_TRUE(CopyFiles().empty()) << CopyFiles().front();
}

// Grades on page 2 while page 1 is on the screen: whatever changes them
// reaches the copy all the same.
TEST_F(RecoveryTest, ChangesOffThePageOnTheScreenReachTheCopy) {
  struct Case {
    const char* name;
    std::function<void(Program&, HeadlessConsole&)> change;
    std::function<void(const Gradebook&)> check;
  };
  const Case cases[] = {
      {"Alphabetize",
       [](Program& p, HeadlessConsole& c) {
         c.Type("y\r");
         AlphabetizeRoster(p.openClass, p.screen);
       },
       [](const Gradebook& b) {
         EXPECT_EQ(b.LastName(1), "Adams");
         EXPECT_EQ(b.Grade(2, 1, 1), "90");
         EXPECT_EQ(b.Grade(2, 2, 1), "70");
       }},
      {"New File keeping the class list",
       [](Program& p, HeadlessConsole&) { ClearGrades(p.openClass, p.screen); },
       [](const Gradebook& b) {
         EXPECT_EQ(b.LastName(1), "Baker");
         EXPECT_EQ(b.Grade(2, 1, 1), "");
         EXPECT_EQ(b.Grade(2, 2, 1), "");
       }},
      {"a grade typed on page 2",
       [](Program& p, HeadlessConsole&) {
         p.view.grid.page = 2;
         p.openClass.book.SetGrade(2, 3, 4, "55");
         UpdateClassAverage(p.openClass.book, 2, 4);
         UpdateStudentAverage(p.openClass.book, 3);
       },
       [](const Gradebook& b) { EXPECT_EQ(b.Grade(2, 3, 4), "55"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testing::TempFolder start;
    HeadlessConsole caseConsole;
    Program p(caseConsole);
    p.settings.startFolder = start.Path();
    KeepRecoveryCopy(p.openClass, p.screen, p.settings);
    p.openClass.book.SetLastName(1, "Baker");
    p.openClass.book.SetLastName(2, "Adams");
    p.openClass.book.SetGrade(2, 1, 1, "70");
    p.openClass.book.SetGrade(2, 2, 1, "90");
    p.openClass.book.SetPageFlag(2, 1);
    UpdateClassAverage(p.openClass.book, 2, 1);
    for (int row : {1, 2}) UpdateStudentAverage(p.openClass.book, row);
    p.openClass.notSaved = true;
    KeepRecoveryCopyCurrent(p.openClass, p.screen, p.settings, false);
    test.change(p, caseConsole);
    KeepRecoveryCopyCurrent(p.openClass, p.screen, p.settings, false);
    RecoveryCopy newest;
    bool found = false;
    std::error_code none;
    for (const auto& entry :
         std::filesystem::directory_iterator(start / ".marktally/recovery", none)) {
      RecoveryCopy copy;
      if (ReadRecoveryCopy(testing::ReadBytes(entry.path()), copy) &&
          (!found || copy.sequence > newest.sequence)) {
        newest = copy;
        found = true;
      }
    }
    ASSERT_TRUE(found);
    Gradebook copied;
    std::string device;
    UndoHistory history;
    ReadCopiedClass(newest, copied, device, history);
    test.check(copied);
  }
}

// A second program on the same start folder, as a new start would be.
class RecoveryStartTest : public RecoveryTest {
 protected:
  // Leaves a copy of a saved class with an unsaved name, as a killed program would.
  void LeaveCopyOfSavedClass() {
    {
      HeadlessConsole firstConsole;
      Program first(firstConsole);
      first.settings.startFolder = folder.Path();
      KeepRecoveryCopy(first.openClass, first.screen, first.settings);
      firstConsole.Type("Adams\r");
      firstConsole.Press(key::kF1);
      firstConsole.Press(key::kUp);
      firstConsole.Press(key::kUp);  // Save As
      firstConsole.Type("\rMATH\r1\rALG1\rBaker\r");
      firstConsole.Pause();
      EXPECT_THROW(MainLoop(first), ScriptExhausted);
      ASSERT_EQ(first.openClass.currentFileName, folder / "MATH/ALG1.GP1");
      // Ended here, the program leaves its copy; its lock goes with it.
    }
  }
  // What start-up does after the title, on a fresh program.
  std::string Question(Program& second, HeadlessConsole& secondConsole, const char* answer) {
    second.settings.startFolder = folder.Path();
    second.screen.colors = program.screen.colors;
    std::string question;
    secondConsole.OnWait([&](const HeadlessConsole& c) {
      if (question.empty() && c.Text(12, 23, 30) == "Recover ") question = c.Text(12, 23, 79);
    });
    secondConsole.Type(answer);
    StartRecovery(second.openClass, second.screen, second.settings);
    return question;
  }
};

TEST_F(RecoveryStartTest, YesBringsTheClassBackUnsavedNoSetsItAside) {
  LeaveCopyOfSavedClass();
  {
    HeadlessConsole secondConsole;
    Program second(secondConsole);
    second.openClass.book.stdDeviation[1] = 14.1;  // a figure of the class before
    const std::string question = Question(second, secondConsole, "y\r");
    EXPECT_EQ(question.substr(0, 22), "Recover ALG1.GP1 from ");
    EXPECT_NE(question.find("? (y/n) "), std::string::npos) << question;
    EXPECT_EQ(second.openClass.book.LastName(1), "Adams");
    EXPECT_EQ(second.openClass.book.FirstName(1), "Baker");
    EXPECT_EQ(second.openClass.currentFileName, folder / "MATH/ALG1.GP1");
    EXPECT_TRUE(second.openClass.notSaved);
    EXPECT_EQ(second.openClass.book.stdDeviation[1], 0.0);
    // The recovered copy is this program's now: a third start is not offered it.
    HeadlessConsole thirdConsole;
    Program third(thirdConsole);
    EXPECT_EQ(Question(third, thirdConsole, ""), "");
    EXPECT_EQ(third.openClass.book.LastName(1), "");
    // Ended without a save, it leaves the copy for the next start.
  }
  {
    HeadlessConsole secondConsole;
    Program second(secondConsole);
    EXPECT_NE(Question(second, secondConsole, "n\r"), "");
    EXPECT_EQ(second.openClass.book.LastName(1), "");
    EXPECT_EQ(second.openClass.currentFileName, "");
  }
  const std::vector<std::string> files = CopyFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(files[0].size() - 5), ".prev");
  HeadlessConsole againConsole;
  Program again(againConsole);
  EXPECT_EQ(Question(again, againConsole, ""), "");
}

// Every question asked at a start, with the line under it.
std::vector<std::string> Questions(const std::string& start, const ColorScheme& colors,
                                   const std::string& answers, Program* into = nullptr) {
  HeadlessConsole console;
  Program second(console);
  Program& program = into != nullptr ? *into : second;
  HeadlessConsole& keys =
      into != nullptr ? static_cast<HeadlessConsole&>(into->screen.console) : console;
  program.settings.startFolder = start;
  program.screen.colors = colors;
  std::vector<std::string> asked;
  keys.OnWait([&](const HeadlessConsole& c) {
    // The prompt without the answer being typed, and the line under it.
    std::string question = c.Text(12, 23, 79);
    question = question.substr(0, question.find("? (y/n)")) + "|" + c.Text(13, 23, 60);
    if (c.Text(12, 23, 30) == "Recover " && (asked.empty() || asked.back() != question)) {
      asked.push_back(question);
    }
  });
  keys.Type(answers);
  StartRecovery(program.openClass, program.screen, program.settings);
  keys.OnWait({});
  return asked;
}

// Esc leaves the copy for the next start, whatever this program does with
// the class meanwhile: its own copy is another, and a Save or "don't save"
// at Quit ends only that one.
TEST_F(RecoveryStartTest, ACopyLeftWithEscOutlivesTheNextProgramsSaveAndQuit) {
  LeaveCopyOfSavedClass();
  for (const char* ending : {"save", "don't save"}) {
    SCOPED_TRACE(ending);
    HeadlessConsole runConsole;
    Program second(runConsole);
    ASSERT_EQ(Questions(folder.Path(), program.screen.colors, "\x1b", &second).size(), 1u);
    // Load ALG1, change its first name, then save it or quit without saving.
    runConsole.Press(key::kF1);
    runConsole.Press(key::kDown);
    runConsole.Type("\rMATH\r1\rALG1\r");
    runConsole.Press(key::kRight);
    runConsole.Type("C");
    runConsole.Type("y\rarter\r");
    runConsole.Pause();
    if (std::string(ending) == "save") {
      runConsole.Press(key::kF1);
      runConsole.Press(key::kDown);
      runConsole.Press(key::kDown);
      runConsole.Type("\r");
    }
    runConsole.Pause();
    runConsole.Press(key::kF5);
    runConsole.Type("n\r");
    MainLoop(second);
    EXPECT_TRUE(second.quitRequested);
    EXPECT_EQ(second.openClass.currentFileName, folder / "MATH/ALG1.GP1");
  }
  // The copy set aside is offered still, and Yes brings it back.
  HeadlessConsole thirdConsole;
  Program third(thirdConsole);
  const std::vector<std::string> asked =
      Questions(folder.Path(), program.screen.colors, "y\r", &third);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].substr(0, 22), "Recover ALG1.GP1 from ");
  EXPECT_EQ(third.openClass.book.FirstName(1), "Baker");
}

// Three programs cut off, each with a new class: the next start offers
// each copy in turn, the newest first, told apart by the first student;
// none takes another's place.
TEST_F(RecoveryStartTest, SeveralCopiesAreEachOfferedNewestFirst) {
  for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
    HeadlessConsole runConsole;
    Program run(runConsole);
    run.settings.startFolder = folder.Path();
    KeepRecoveryCopy(run.openClass, run.screen, run.settings);
    runConsole.Type(std::string(name) + "\r");
    runConsole.Pause();
    EXPECT_THROW(MainLoop(run), ScriptExhausted);
  }
  const std::vector<std::string> asked =
      Questions(folder.Path(), program.screen.colors, "\x1b\x1b\x1b");
  ASSERT_EQ(asked.size(), 3u);
  const char* order[] = {"Charlie", "Bravo", "Alpha"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(asked[i].substr(0, 23), "Recover new class from ") << asked[i];
    EXPECT_NE(asked[i].find(std::string("|First student: ") + order[i]), std::string::npos)
        << asked[i];
  }
  // Esc at each: all three wait still; No to the newest, Yes to the next.
  HeadlessConsole runConsole;
  Program last(runConsole);
  EXPECT_EQ(Questions(folder.Path(), program.screen.colors, "n\ry\r", &last).size(), 2u);
  EXPECT_EQ(last.openClass.book.LastName(1), "Bravo");
  EXPECT_EQ(Questions(folder.Path(), program.screen.colors, "\x1b").size(), 1u);
}

TEST_F(RecoveryStartTest, NotOfferedWhileAnotherProgramHoldsTheClass) {
  LeaveCopyOfSavedClass();
  FileLock held;  // as another running program holds the class
  ASSERT_EQ(TryLockFile(folder / "MATH/.mkt+lock+ALG1.GP1", held), kLockTaken);
  HeadlessConsole secondConsole;
  Program second(secondConsole);
  EXPECT_EQ(Question(second, secondConsole, ""), "");
  held.Release();
  HeadlessConsole thirdConsole;
  Program third(thirdConsole);
  EXPECT_NE(Question(third, thirdConsole, "y\r"), "");
  EXPECT_EQ(third.openClass.book.FirstName(1), "Baker");
}

}  // namespace
}  // namespace mkt

namespace mkt {
namespace {

// A "0" and an "I" on page 2 while page 1 is on the screen: they move no
// average, so only the class's own count of its changes tells that a menu
// action changed them. Each action runs, the program is cut off, and a new
// start brings the copy back.
TEST(RecoveryOffScreenTest, MenuActionsOnCellsOffTheScreenComeBackFromTheCopy) {
  struct Case {
    const char* name;
    const char* keys;
    std::function<void(Program&)> action;
    std::function<void(const Gradebook&)> check;
  };
  const Case cases[] = {
      {"New File keeping the class list", "y\r",
       [](Program& p) { p.view.redrawCode = NewFile(p.openClass, p.view, p.screen); },
       [](const Gradebook& b) {
         EXPECT_EQ(b.LastName(1), "Baker");
         EXPECT_EQ(b.Grade(2, 1, 1), "");
         EXPECT_EQ(b.Grade(2, 2, 2), "");
       }},
      {"Alphabetize", "y\r", [](Program& p) { AlphabetizeRoster(p.openClass, p.screen); },
       [](const Gradebook& b) {
         EXPECT_EQ(b.LastName(1), "Adams");
         EXPECT_EQ(b.Grade(2, 1, 1), "");
         EXPECT_EQ(b.Grade(2, 1, 2), "I");
         EXPECT_EQ(b.Grade(2, 2, 1), "0");
       }},
      {"the grade options editor on g9", "        ",
       [](Program& p) {
         HeadlessConsole& console = static_cast<HeadlessConsole&>(p.screen.console);
         console.Press(key::kRight);
         console.Type(" ");
         console.Press(key::kEsc);
         GradeOptionsEditor(p.openClass, p.view, p.screen);
       },
       [](const Gradebook& b) {
         EXPECT_EQ(b.Column(9).weight, 0.5);
         EXPECT_EQ(b.Grade(2, 1, 1), "0");
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testing::TempFolder start;
    {
      HeadlessConsole console;
      Program first(console);
      first.settings.startFolder = start.Path();
      KeepRecoveryCopy(first.openClass, first.screen, first.settings);
      first.openClass.book.SetLastName(1, "Baker");
      first.openClass.book.SetLastName(2, "Adams");
      first.openClass.book.SetGrade(2, 1, 1, "0");
      first.openClass.book.SetGrade(2, 2, 2, "I");
      first.openClass.book.SetPageFlag(2, 1);
      first.openClass.rosterChanged = true;
      first.openClass.notSaved = true;
      KeepRecoveryCopyCurrent(first.openClass, first.screen, first.settings, false);
      console.Type(test.keys);
      test.action(first);
      KeepRecoveryCopyCurrent(first.openClass, first.screen, first.settings, false);
      // Cut off here: the copy stays, its lock goes with the program.
    }
    HeadlessConsole console;
    Program second(console);
    second.settings.startFolder = start.Path();
    console.Type("y\r");
    OfferRecoveryCopies(second.openClass, second.screen, second.settings);
    EXPECT_TRUE(second.openClass.notSaved);
    test.check(second.openClass.book);
  }
}

// Every grade 100 but row 1's g8; a 100 typed there and the page turned in
// the same burst of keys: the copy holds it at the end of the burst, before
// the teacher pauses (a kill then would lose nothing).
TEST(RecoveryOffScreenTest, AGradeTypedInTheBurstThatTurnsThePageIsInTheCopyAtOnce) {
  testing::TempFolder start;
  HeadlessConsole console;
  Program program(console);
  program.settings.startFolder = start.Path();
  for (int row = 1; row <= 3; ++row) {
    program.openClass.book.SetLastName(row, "Row" + std::to_string(row));
    for (int page = 1; page <= kPages; ++page) {
      for (int column = 1; column <= kColumns; ++column) {
        if (row != 1 || page != 1 || column != 8)
          program.openClass.book.SetGrade(page, row, column, "100");
      }
    }
    UpdateStudentAverage(program.openClass.book, row);
  }
  for (int page = 1; page <= kPages; ++page) {
    program.openClass.book.SetPageFlag(page, 1);
    for (int column = 1; column <= kColumns; ++column)
      UpdateClassAverage(program.openClass.book, page, column);
  }
  KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  program.openClass.notSaved = true;
  for (int i = 0; i < 9; ++i) console.Press(key::kRight);  // to g8
  console.Type("1");
  console.TypeAhead("00\r");
  console.PressAhead(key::kUp);
  console.PressAhead(key::kRight);
  // What the copy holds at the first wait after the burst, before any pause.
  std::string copiedGrade = "no copy";
  bool looked = false;
  console.OnWait([&](const HeadlessConsole& c) {
    if (looked || c.KeysLeft() != 0) return;
    looked = true;
    RecoveryCopy newest;
    bool found = false;
    std::error_code none;
    for (const auto& entry :
         std::filesystem::directory_iterator(start / ".marktally/recovery", none)) {
      RecoveryCopy copy;
      if (ReadRecoveryCopy(testing::ReadBytes(entry.path()), copy) &&
          (!found || copy.sequence > newest.sequence)) {
        newest = copy;
        found = true;
      }
    }
    if (!found) return;
    Gradebook copied;
    std::string device;
    UndoHistory history;
    ReadCopiedClass(newest, copied, device, history);
    copiedGrade = copied.Grade(1, 1, 8);
  });
  EXPECT_THROW(MainLoop(program), ScriptExhausted);
  EXPECT_EQ(program.view.grid.page, 2);
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 8), "100");
  EXPECT_TRUE(looked);
  EXPECT_EQ(copiedGrade, "100");
}

}  // namespace
}  // namespace mkt

namespace mkt {
namespace {

// The bytes of the log's first record, the history.
std::size_t AppendedHistorySize(const RecoveryCopy& copy) {
  std::size_t used = 0;
  const std::string_view log(copy.log);
  std::size_t first = 0;
  for (std::size_t size = 1; size <= log.size(); ++size) {
    if (ReadLogRecords(copy.sequence, log.substr(0, size), &used).size() == 1) {
      first = used;
      break;
    }
  }
  return first;
}

// The newest whole copy among a folder's slots, with its bytes.
bool NewestSlot(const std::filesystem::path& folder, RecoveryCopy& newest, std::string& bytes) {
  bool found = false;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
    RecoveryCopy copy;
    const std::string read = testing::ReadBytes(entry.path());
    if (ReadRecoveryCopy(read, copy) && (!found || copy.sequence > newest.sequence)) {
      newest = copy;
      bytes = read;
      found = true;
    }
  }
  if (found) {
    // What was written ends with the log's last whole record; the pages made
    // ready for appends after the last flush follow it as zeros.
    std::size_t used = 0;
    ReadLogRecords(newest.sequence, newest.log, &used);
    EXPECT_EQ(newest.log.find_first_not_of('\0', used), std::string::npos);
    bytes.resize(bytes.size() - (newest.log.size() - used));
    newest.log.resize(used);
  }
  return found;
}

class RecoveryLogTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = folder.Path();
    KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  }
  std::filesystem::path Slots() const { return folder / ".marktally/recovery"; }
  testing::TempFolder folder;
};

// Names, grades, an undo and a redo, each written before the screen showed
// it: the copy's log holds every one as a record of tens of bytes, and the
// class read back has the history, so Ctrl-Z goes on where it was.
TEST_F(RecoveryLogTest, EachChangeIsARecordAndTheHistoryComesBack) {
  Type("Adams\r");  // on to the first name
  console.Pause();
  Press(key::kRight);
  for (const char* grade : {"90\r", "80\r", "70\r"}) {
    Type(grade);
    console.Pause();
  }
  Type("\x1A");  // the 70 undone
  console.Pause();
  RunMainLoop();
  EXPECT_EQ(program.openClass.recovery.Counts().wholeWrites, 1);
  EXPECT_EQ(program.openClass.recovery.Counts().writes, 5);
  RecoveryCopy copy;
  std::string bytes;
  ASSERT_TRUE(NewestSlot(Slots(), copy, bytes));
  const std::vector<LogRecord> records = ReadLogRecords(copy.sequence, copy.log);
  // The history and the class's files, 3 grades and a page flag, the undo.
  ASSERT_EQ(records.size(), 2u + 3 + 1 + 1);
  EXPECT_EQ(records[1].type, 'F');
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_NE(records[i].type, 'H');
  // A grade entry writes one record of a few tens of bytes.
  EXPECT_LT(copy.log.size() - AppendedHistorySize(copy), 6u * 40);

  Gradebook book;
  std::string device;
  UndoHistory history;
  book.SetRecorder(&history);
  ReadCopiedClass(copy, book, device, history);
  EXPECT_EQ(book.LastName(1), "Adams");
  EXPECT_EQ(book.Grade(1, 1, 1), "90");
  EXPECT_EQ(book.Grade(1, 2, 1), "80");
  EXPECT_EQ(book.Grade(1, 3, 1), "");
  EXPECT_EQ(book.studentAverage[2], 80.0f);
  EXPECT_TRUE(history.Data() == program.openClass.history.Data());
  ASSERT_GE(history.Redo(book), 0);
  EXPECT_EQ(book.Grade(1, 3, 1), "70");
  ASSERT_GE(history.Undo(book), 0);
  ASSERT_GE(history.Undo(book), 0);
  EXPECT_EQ(book.Grade(1, 2, 1), "");
}

// The log cut at every byte of its last record, or that record damaged:
// the class is as it was before the record, the copy and the rest whole.
TEST_F(RecoveryLogTest, ATornOrDamagedLastRecordIsDroppedNeverTheCopy) {
  Type("Adams\r");  // on to the first name
  console.Pause();
  Press(key::kRight);
  Type("90\r");
  console.Pause();
  Type("85\r");
  console.Pause();
  RunMainLoop();
  RecoveryCopy copy;
  std::string bytes;
  ASSERT_TRUE(NewestSlot(Slots(), copy, bytes));
  std::size_t used = 0;
  const std::vector<LogRecord> records = ReadLogRecords(copy.sequence, copy.log, &used);
  ASSERT_EQ(used, copy.log.size());
  ASSERT_EQ(records.back().type, 'c');
  std::size_t lastStart = 0;
  ReadLogRecords(copy.sequence, std::string_view(copy.log).substr(0, copy.log.size() - 1),
                 &lastStart);
  const std::size_t copyEnd = bytes.size() - copy.log.size();
  const auto read = [](const std::string& slot, Gradebook& book, UndoHistory& history) {
    RecoveryCopy torn;
    if (!ReadRecoveryCopy(slot, torn)) return false;
    std::string device;
    ReadCopiedClass(torn, book, device, history);
    return true;
  };
  for (std::size_t cut = copyEnd + lastStart; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Gradebook book;
    UndoHistory history;
    ASSERT_TRUE(read(bytes.substr(0, cut), book, history));
    EXPECT_EQ(book.LastName(1), "Adams");
    EXPECT_EQ(book.Grade(1, 1, 1), "90");
    EXPECT_EQ(book.Grade(1, 2, 1), "");
    EXPECT_EQ(history.Data().steps.size(), 2u);
  }
  for (std::size_t at = copyEnd + lastStart; at < bytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    Gradebook book;
    UndoHistory history;
    ASSERT_TRUE(read(damaged, book, history));
    EXPECT_EQ(book.Grade(1, 1, 1), "90");
    EXPECT_EQ(book.Grade(1, 2, 1), "");
  }
  // Whole, it holds the 85.
  Gradebook book;
  UndoHistory history;
  ASSERT_TRUE(read(bytes, book, history));
  EXPECT_EQ(book.Grade(1, 2, 1), "85");
}

// A record left in a slot from an older copy (a rewrite killed before the
// file was cut to its new length) never counts for the newer copy.
TEST(RecoveryLogFormat, RecordsCountOnlyForTheCopyTheyWereWrittenAfter) {
  std::vector<HistoryEvent> events(1);
  events[0].newStep = true;
  events[0].change = {ChangeKind::kGrade, 1, 2, 3, "", "77"};
  std::string log;
  AppendLogRecords(4, events, log);
  EXPECT_EQ(ReadLogRecords(4, log).size(), 1u);
  EXPECT_TRUE(ReadLogRecords(5, log).empty());
  // Numbers outside the class are damage too.
  events[0].change.row = 41;
  std::string outside;
  AppendLogRecords(4, events, outside);
  EXPECT_TRUE(ReadLogRecords(4, outside).empty());
}

}  // namespace
}  // namespace mkt

namespace mkt {
namespace {

// A paste of grades with the copy on and with it off: the screen is sent
// as often (once, at the end of the burst) and shows the same, so the two
// can be measured side by side.
TEST(RecoveryOffTest, APasteIsSentAsOftenWithTheCopyOnAsWithItOff) {
  std::vector<int> flushes;
  std::vector<std::string> screens;
  for (const bool copy : {true, false}) {
    testing::TempFolder start;
    HeadlessConsole console;
    Program program(console);
    program.settings.startFolder = start.Path();
    program.screen.colors = ColorSchemeFor(kColor);
    if (copy) KeepRecoveryCopy(program.openClass, program.screen, program.settings);
    console.Press(key::kRight);
    console.Press(key::kRight);
    console.Type("8");
    console.TypeAhead("7\r90\r66\r");
    for (int i = 0; i < 40; ++i) console.TypeAhead("75\r");
    // Counted when the burst is shown (the copy's flush to the disk, a
    // timed wake-up later, may show the screen once more).
    int shown = -1;
    console.OnWait([&](const HeadlessConsole& c) {
      if (shown < 0 && c.KeysLeft() == 0) shown = c.Flushes();
    });
    EXPECT_THROW(MainLoop(program), ScriptExhausted);
    flushes.push_back(shown);
    std::string screen;
    for (int row = 1; row <= kScreenRows; ++row) screen += console.Row(row) + "\n";
    screens.push_back(screen);
  }
  EXPECT_EQ(flushes[0], flushes[1]);
  EXPECT_LE(flushes[1], 3);  // a few, never one a key
  EXPECT_EQ(screens[0], screens[1]);
}

}  // namespace
}  // namespace mkt
