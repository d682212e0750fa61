/*
 * Runs the load, save, Save As, New File undo and quit commands against real files in a temporary
 * folder, then compares the bytes on disk with the class and the flags in memory. Keys go into a
 * script before a command is called, because the command takes its answers from that script while
 * it runs; where the script runs dry at a question, ScriptExhausted is thrown. The subject, period
 * and class name given at the prompts become a path, so MATH, 3 and ALG1 give MATH/ALG1.GP3. State
 * passes from one command to the next through program.openClass, which is why tests reset its
 * book, notSaved and remembered answers between steps.
 */
#include "filing/load_save.h"

#include <cstdlib>
#include <filesystem>

#include "devices/printer_device.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "support/book_edit.h"
#include "support/file_size_limit.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

// GoogleTest builds a new fixture object for each test, so neither files nor open class state pass
// from one test to another.
class LoadSaveTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    // Paths made from the prompts start here, so the commands work in the same folder that Path()
    // looks in.
    program.settings.startFolder = folder.Path();
    program.settings.printerDevice = "LPT1:BIN";
  }
  // A class with a name and a grade, changed since it was last saved.
  void TypeClass(const std::string& grade = "85") {
    program.openClass.book.SetLastName(1, "Smith");
    program.openClass.book.SetFirstName(1, "Bob");
    program.openClass.book.SetGrade(1, 1, 1, grade);
    program.openClass.book.SetPageFlag(1, 1);
    // Both flags are set by hand, so a later check that they are false shows that the save itself
    // cleared them, and a check that they are true shows that a failed save did not.
    program.openClass.notSaved = true;
    program.openClass.rosterChanged = true;
  }
  // The prompts start with the answers last given; these tests type them anew.
  void Forget() { program.openClass.remembered = {}; }
  std::string Path(const std::string& relative) const { return folder / relative; }
  // Searches one row at a time over columns 1 to 80, so a text that runs on from one row to the
  // next is not found.
  bool ScreenHas(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (console.Text(row, 1, 80).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Looks for the window's title in row 10 only. The tests use it to see that a window was taken
  // down again.
  bool MessageWindowShown() const {
    return console.Text(10, 1, 80).find("Message") != std::string::npos;
  }

  testing::TempFolder folder;
};

TEST_F(LoadSaveTest, SaveAsThroughEveryPromptThenSaveFileMakesBackups) {
  TypeClass();
  // Subject, period, class name, each ended by Enter. The period becomes the last character of all
  // four extensions: GP3, CF3, BK3 and CB3.
  Type("MATH\r3\rALG1\r");
  // The class has no file name yet, so SaveFile asks the same questions as Save As; the second
  // call below finds a name and asks nothing.
  EXPECT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
  const std::string path = Path("MATH/ALG1.GP3");
  EXPECT_EQ(program.openClass.currentFileName, path);
  EXPECT_FALSE(program.openClass.notSaved);
  EXPECT_FALSE(program.openClass.rosterChanged);
  EXPECT_EQ(testing::ReadBytes(path), ClassFileText(program.openClass.book));
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CF3")),
            ColumnFileText(program.openClass.book, "LPT1:BIN"));
  // Backups are made from the files already on disk, and a first save has none.
  EXPECT_FALSE(testing::Exists(Path("MATH/ALG1.BK3")));
  EXPECT_FALSE(testing::Exists(Path("MATH/ALG1.CB3")));
  // The text has 15 characters and 24 spaces fill it up to column 39, so leftovers of an earlier,
  // longer message would fail the comparison.
  EXPECT_EQ(Text(25, 1, 39), " Saved ALG1.GP3" + std::string(24, ' '));
  EXPECT_FALSE(MessageWindowShown());

  // Read before the second save, which replaces both files; the backups are compared with these
  // bytes.
  const std::string oldClass = testing::ReadBytes(path);
  const std::string oldColumns = testing::ReadBytes(Path("MATH/ALG1.CF3"));
  TypeClass("70");
  EXPECT_TRUE(SaveFile(program.openClass, program.screen,
                       program.settings));  // no prompt: the script is empty
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.BK3")), oldClass);
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CB3")), oldColumns);
  // The grade went from 85 to 70, so equal bytes here would mean that the second save wrote
  // nothing new.
  EXPECT_NE(testing::ReadBytes(path), oldClass);
  EXPECT_EQ(program.openClass.remembered.subject, "MATH");
}

// The backups are a pair from one save: with the ColumnFile gone, the save
// leaves the older pair as it is rather than back up the ClassFile alone.
TEST_F(LoadSaveTest, BackupsChangeAsAPairOrNotAtAll) {
  TypeClass();
  Type("MATH\r3\rALG1\r");
  ASSERT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
  TypeClass("70");
  // The first save finds nothing to back up. This second one makes the pair, holding grade 85,
  // that the third save must leave alone.
  ASSERT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
  const std::string oldClassBackup = testing::ReadBytes(Path("MATH/ALG1.BK3"));
  const std::string oldColumnBackup = testing::ReadBytes(Path("MATH/ALG1.CB3"));
  std::filesystem::remove(Path("MATH/ALG1.CF3"));
  // A third grade makes the three saves differ: had the ClassFile been backed up alone, BK3 would
  // now hold 70 and not 85.
  TypeClass("60");
  ASSERT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.BK3")), oldClassBackup);
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CB3")), oldColumnBackup);
  // Skipping the backup does not skip the save: the ColumnFile that was removed is written anew.
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CF3")),
            ColumnFileText(program.openClass.book, "LPT1:BIN"));
}

TEST_F(LoadSaveTest, RoundTripThroughLoadFile) {
  TypeClass();
  // The comma is inside the description, so a reader that split the line at every comma would
  // return only "Quiz".
  EditColumn(program.openClass.book, 1,
             [&](GradeColumn& column) { column.description = "Quiz, first"; });
  Type("math\r2\rbio\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  Gradebook saved = program.openClass.book;
  // The book is emptied, so that the values checked below can only have come from the files. With
  // notSaved cleared as well, LoadFile goes straight to its prompts and does not first ask about
  // saving.
  program.openClass.book = Gradebook();
  program.openClass.notSaved = false;
  program.openClass.remembered = {};
  Type("MATH\r2\rBIO\r");  // other letter case finds the same files
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(program.openClass.book.LastName(1), "Smith");
  EXPECT_EQ(program.openClass.book.Column(1).description, "Quiz, first");
  // No step of the test sets the average. With 85 as the only grade, the load must have left it
  // worked out as 85.
  EXPECT_FLOAT_EQ(program.openClass.book.studentAverage[1], 85);
  EXPECT_EQ(program.openClass.currentFileName,
            Path("math/bio.GP2"));  // the files as they were made
  EXPECT_FALSE(program.openClass.notSaved);
}

TEST_F(LoadSaveTest, ATermLoadedAndChangedIsSavedAgainByUndo) {
  TypeClass();
  // The excused cell, the withdrawn student and the category go beyond names and grades, so the
  // text comparison below also covers them.
  program.openClass.book.SetExcused(1, 1, 2, true);
  program.openClass.book.SetWithdrawn(1, true);
  program.openClass.book.SetCategory(3, {"Tests", 50, 1, {0b10}});
  Type("math\r2\rbio\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  // The whole class as one text: a single comparison after the load, and another after the undo,
  // covers every part that ClassText writes.
  const std::string saved = ClassText(program.openClass.book);
  program.openClass.book = Gradebook();
  program.openClass.notSaved = false;
  Forget();
  Type("math\r2\rbio\r");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(ClassText(program.openClass.book), saved);
  // Two edits come before one EndAction, so they form one action, and the single Undo below must
  // take back both.
  program.openClass.book.RemoveStudent(1);
  program.openClass.book.SetCategory(3, {});
  program.openClass.history.EndAction();
  EXPECT_FALSE(program.openClass.history.AtSaved());
  program.openClass.history.Undo(program.openClass.book);
  // Undo has to bring back the saved position as well as the contents, as the history otherwise
  // would still count the class as changed.
  EXPECT_TRUE(program.openClass.history.AtSaved());
  EXPECT_EQ(ClassText(program.openClass.book), saved);
}

// New File keeping the class list, undone: the class is in its files again
// (their name, what was known of them, the lock), with nothing to save; redone,
// it has none again. A class another program took meanwhile stays with it.
TEST_F(LoadSaveTest, UndoingNewFileGivesBackTheClassFiles) {
  TypeClass();
  Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  // Ends the action that holds the typed class, so that New File becomes an action of its own and
  // one Ctrl+Z takes back just that.
  program.openClass.history.EndAction();
  const std::string path = Path("MATH/ALG1.GP1");
  const auto known = program.openClass.classFilesKnown;
  // Tries the lock at the path of the class. The checks below expect true while the open class
  // holds it and false once New File is redone.
  const auto lockedHere = [&] { return FileLockedByOther(ClassLockPath(path)); };
  // The keys before Ctrl+Z answer New File. They all go into one run of the main loop, so the undo
  // follows at once.
  const auto newFileThenUndo = [&] {
    PressAll({key::kF1, "\r", "y\r", key::kCtrlZ});
    RunMainLoop();
  };

  newFileThenUndo();
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "85");
  EXPECT_EQ(program.openClass.currentFileName, path);
  EXPECT_EQ(program.openClass.classFilesKnown, known);
  EXPECT_FALSE(program.openClass.notSaved);
  EXPECT_TRUE(lockedHere());
  // No keys are left in the script, so a question about saving would throw here instead of
  // returning true.
  EXPECT_TRUE(Quit(program.openClass, program.screen, program.settings));  // no question

  PressAll({key::kCtrlY});
  RunMainLoop();
  EXPECT_EQ(program.openClass.currentFileName, "");
  // After the redo the class has no files, so the class list that was kept counts as unsaved.
  EXPECT_TRUE(program.openClass.notSaved);
  EXPECT_FALSE(lockedHere());

  PressAll({key::kCtrlZ});
  RunMainLoop();
  // Stays in scope to the end of the test, so the class is still taken when the redo and the
  // second undo run.
  FileLock other;
  // New File has to run first, because it gives up the lock that the next step takes as the other
  // program.
  PressAll({key::kF1, "\r", "y\r"});
  RunMainLoop();
  ASSERT_EQ(TryLockFile(ClassLockPath(path), other), kLockTaken);
  // Earlier beeps are dropped, so the count of one below stands for the "in use" box alone.
  console.ClearBeeps();
  PressAll({key::kCtrlZ, "\r"});  // the "in use" box, and the key that closes it
  RunMainLoop();
  EXPECT_EQ(console.Beeps().size(), 1u);
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "85");
  // The contents come back but the files do not: without the lock the class gets no file name and
  // stays unsaved, so a later save cannot go to the other program's files unasked.
  EXPECT_EQ(program.openClass.currentFileName, "");
  EXPECT_TRUE(program.openClass.notSaved);
  // Redo and undo once more while the lock is still held, to see that a refused undo does not
  // leave the class marked as saved for the next round.
  PressAll({key::kCtrlY, key::kCtrlZ, "\r"});
  RunMainLoop();
  EXPECT_TRUE(program.openClass.notSaved);
}

TEST_F(LoadSaveTest, DiskFullKeepsThePreviousFilesAndTheFlags) {
  TypeClass();
  Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  const std::string oldClass = testing::ReadBytes(Path("MATH/ALG1.GP1"));
  const std::string oldColumns = testing::ReadBytes(Path("MATH/ALG1.CF1"));
  TypeClass("60");
  Type(" ");  // closes the problem box
  {
    // The limit ends with this block, before the checks below. It is taken from the old
    // ColumnFile's size, so the failure comes after the backup step and not at the first write.
    testing::FileSizeLimit limit(oldColumns.size() + 100);  // backups fit, the class does not
    EXPECT_FALSE(SaveFile(program.openClass, program.screen, program.settings));
  }
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.GP1")), oldClass);
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CF1")), oldColumns);
  // With both flags still set, the class counts as unsaved and the user can try again once there
  // is room.
  EXPECT_TRUE(program.openClass.notSaved);
  EXPECT_TRUE(program.openClass.rosterChanged);
  EXPECT_FALSE(MessageWindowShown());
  // 1800 hertz is the tone of the problem box, and the last beep heard must be that one.
  EXPECT_EQ(console.Beeps().back().hertz, 1800);
  // A failed save must remove its own staged files. The lock file is the one hidden name allowed,
  // because the class is still open.
  for (const auto& entry : std::filesystem::directory_iterator(Path("MATH"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name[0] != '.' || name == ".mkt+lock+ALG1.GP1") << name << " was left behind";
  }
}

TEST_F(LoadSaveTest, MissingColumnFileChangesNothing) {
  TypeClass();
  Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  std::filesystem::remove(Path("MATH/ALG1.CF1"));
  // The files hold Smith and memory now holds Jones, so the name tells whether a failed load
  // touched the class in memory.
  program.openClass.book.SetLastName(1, "Jones");
  program.openClass.notSaved = false;
  Forget();
  Type("MATH\r1\rALG1\r ");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(program.openClass.book.LastName(1), "Jones");
  EXPECT_EQ(console.Beeps().back().hertz, 1800);
  EXPECT_FALSE(MessageWindowShown());
  // The last key typed was the space for the box, so an empty script shows that the box did appear
  // and wait.
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(LoadSaveTest, TruncatedClassFileKeepsWhatWasReadAndTellsOnce) {
  TypeClass();
  program.openClass.book.SetLastName(2, "Adams");
  Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  const std::string bytes = testing::ReadBytes(Path("MATH/ALG1.GP1"));
  // The cut falls after the first row, so Smith is still there to read and Adams is not.
  testing::WriteBytes(Path("MATH/ALG1.GP1"), bytes.substr(0, 200));  // row 1 and a little
  program.openClass.book = Gradebook();
  program.openClass.notSaved = false;
  console.ClearBeeps();
  Forget();
  Type("MATH\r1\rALG1\r ");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(program.openClass.book.LastName(1), "Smith");
  EXPECT_EQ(program.openClass.book.LastName(2), "");
  int boxes = 0;
  // Each comparison adds 1 or 0, so the sum is the number of problem boxes. One for every missing
  // field would give far more than 1.
  for (const BeepRecord& beep : console.Beeps()) boxes += beep.hertz == 1800;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(LoadSaveTest, SubjectMustBeAWholeFolderName) {
  std::filesystem::create_directory(Path("MATH"));
  // MAT is the beginning of the existing MATH. Loading must not take it as a match, so the box
  // comes at the subject prompt.
  Type("MAT\r ");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(console.Beeps().back().hertz, 1800);
  TypeClass();
  Forget();
  Type("MAT\r1\rALG1\r");
  EXPECT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  // Saving under a subject that has no folder makes one, so MAT now stands beside MATH.
  EXPECT_TRUE(testing::Exists(Path("MAT/ALG1.GP1")));
}

TEST_F(LoadSaveTest, NamesThatLeaveTheFolderAreRefused) {
  // The first four cases are refused at the subject prompt. The last two pass subject and period
  // and are refused at the class name; the final space closes the box each time.
  struct Case {
    std::string keys;
  } cases[] = {{"..\r "},   {"../x\r "},        {"a/b\r "},
               {".hid\r "}, {"MATH\r1\r..\r "}, {"MATH\r1\rx:y\r "}};
  TypeClass();
  for (const Case& c : cases) {
    Forget();
    Type(c.keys);
    EXPECT_FALSE(SaveAs(program.openClass, program.screen, program.settings)) << c.keys;
    EXPECT_EQ(console.KeysLeft(), 0u) << c.keys;
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    made.push_back(entry.path().filename().string());
  }
  // MATH comes from the last two cases, whose subject was good. It is there but empty, so the
  // refusal came before any class file was written.
  EXPECT_EQ(made, std::vector<std::string>{"MATH"});
  EXPECT_TRUE(std::filesystem::is_empty(Path("MATH")));
  EXPECT_FALSE(testing::Exists(folder.Path() + "/../x"));
}

// Line 3 of the ColumnFile names only the ports its layout has; the print
// queue and the report file are written empty, and such a class loads with
// the port of the settings file left as it is.
TEST_F(LoadSaveTest, ColumnFileNamesOnlyThePortsOfItsLayout) {
  const struct {
    const char* device;
    const char* line3;
  } cases[] = {{"LPT1:BIN", "\"LPT1:BIN\""},
               {"LPT2:BIN", "\"LPT2:BIN\""},
               {"LPT3:BIN", "\"LPT3:BIN\""},
               {"COM2", "\"COM2\""},
               {"COM3", "\"COM3\""},
               {"LP", "\"\""},
               {"FILE", "\"\""}};
  const PrinterDeviceTable ports = DefaultPrinterDevices();
  // Entry 0 of the port table is not tested, so the table has one entry more than the list and
  // case entry - 1 belongs to port entry.
  ASSERT_EQ(std::size(cases), ports.port.size() - 1);
  TypeClass();
  const std::string emptyLine3 = ColumnFileText(program.openClass.book, "");
  const std::size_t line3 = emptyLine3.find("\r\n", emptyLine3.find("\r\n") + 2) + 2;
  ASSERT_EQ(emptyLine3.substr(line3, 4), "\"\"\r\n");
  for (std::size_t entry = 1; entry < ports.port.size(); ++entry) {
    const auto& c = cases[entry - 1];
    ASSERT_EQ(ports.port[entry].deviceName, c.device);
    const std::string name = "MATH/P" + std::to_string(entry) + ".GP1";
    std::filesystem::create_directories(Path("MATH"));
    program.settings.printerDevice = c.device;
    ASSERT_TRUE(Save(program.openClass, program.screen, program.settings, Path(name))) << c.device;
    const std::string expected =
        emptyLine3.substr(0, line3) + c.line3 + emptyLine3.substr(line3 + 2);
    EXPECT_EQ(testing::ReadBytes(Path("MATH/P" + std::to_string(entry) + ".CF1")), expected)
        << c.device;

    program.openClass.book = Gradebook();
    program.settings.printerDevice = "FILE";
    ASSERT_EQ(
        ReadClassFilesFrom(program.openClass.book, program.settings.printerDevice, Path(name), '1')
            .code,
        kFileOk);
    EXPECT_EQ(program.settings.printerDevice, "FILE") << c.device;
    EXPECT_EQ(program.openClass.book.LastName(1), "Smith") << c.device;
    EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "85") << c.device;
  }
}

// Another program replaces or rewrites the class files while the class is
// open: Save asks before overwriting them, and No (or Esc) leaves both the
// files and the class in memory as they are. Files this program last read or
// wrote are saved over without a word.
TEST_F(LoadSaveTest, SaveAsksBeforeOverwritingFilesChangedOnDisk) {
  const std::string prompt = "ALG1 changed on disk, Overwrite (y/n)? ";
  // The first writer puts new files in place of both. The second keeps the ClassFile itself and
  // changes its contents, and leaves the ColumnFile alone.
  const struct {
    const char* name;
    const char* command;  // run by another process, from the start folder
  } writers[] = {
      {"replaced", "mv other/ALG1.GP1 MATH/ALG1.GP1 && mv other/ALG1.CF1 MATH/ALG1.CF1"},
      {"rewritten in place", "cat other/ALG1.GP1 > MATH/ALG1.GP1"},
  };
  Gradebook otherBook;
  otherBook.SetLastName(1, "Jones-Baker");
  EditColumn(otherBook, 1, [](GradeColumn& column) { column.description = "Theirs"; });
  const std::string otherClass = ClassFileText(otherBook);
  const std::string otherColumns = ColumnFileText(otherBook, "LPT1:BIN");
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    // Removes the files and backups of the pass before, so that the Save As below is a first save
    // with no overwrite question.
    std::filesystem::remove_all(Path("MATH"));
    Forget();
    TypeClass();
    Type("MATH\r1\rALG1\r");
    ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
    std::filesystem::create_directories(Path("other"));
    testing::WriteBytes(Path("other/ALG1.GP1"), otherClass);
    testing::WriteBytes(Path("other/ALG1.CF1"), otherColumns);
    const std::string command = "cd '" + folder.Path() + "' && " + writer.command;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Read back from disk rather than taken from otherColumns, because the second writer leaves
    // this program's own ColumnFile in place.
    const std::string theirColumns = testing::ReadBytes(Path("MATH/ALG1.CF1"));

    TypeClass("70");
    // The script is empty, so the question finds no key and throws. That leaves the prompt on the
    // screen for the next check.
    EXPECT_THROW(SaveFile(program.openClass, program.screen, program.settings), ScriptExhausted);
    EXPECT_TRUE(ScreenHas(prompt));
    for (const char* declined : {"n\r", "\x1b"}) {
      Type(declined);
      EXPECT_FALSE(SaveFile(program.openClass, program.screen, program.settings));
      EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.GP1")), otherClass);
      EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.CF1")), theirColumns);
      EXPECT_TRUE(program.openClass.notSaved);
      EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "70");
    }
    // Save As to the same class asks the same, not "File Exists".
    Type("\r\r\r");
    // Three Enters accept the remembered subject, period and name; the exception then comes at the
    // question that follows.
    EXPECT_THROW(SaveAs(program.openClass, program.screen, program.settings), ScriptExhausted);
    EXPECT_TRUE(ScreenHas(prompt));

    Type("y\r");
    ASSERT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
    EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.GP1")), ClassFileText(program.openClass.book));
    // The backup is made from what was on disk, so after a yes the other program's class is still
    // kept in BK1.
    EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.BK1")), otherClass);
    // Saved and loaded again by this program: no question.
    TypeClass("60");
    // The save just before updated what is known of the files, so this one finds them unchanged
    // and needs no key.
    EXPECT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
    program.openClass.notSaved = false;
    Forget();
    Type("MATH\r1\rALG1\r");
    LoadFile(program.openClass, program.screen, program.settings);
    EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "60");
    TypeClass("50");
    EXPECT_TRUE(SaveFile(program.openClass, program.screen, program.settings));
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
}

TEST_F(LoadSaveTest, OverwriteQuestion) {
  TypeClass();
  Type("MATH\r1\rALG1\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  const std::string before = testing::ReadBytes(Path("MATH/ALG1.GP1"));
  TypeClass("40");
  Type("\r\r\rN\r");  // the remembered answers come back at each prompt
  EXPECT_FALSE(SaveAs(program.openClass, program.screen, program.settings));
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.GP1")), before);
  // The same answers, but yes: the class is replaced, and the text that the No had left in place
  // moves to the backup.
  Type("\r\r\ry\r");
  EXPECT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  EXPECT_EQ(testing::ReadBytes(Path("MATH/ALG1.BK1")), before);
}

TEST_F(LoadSaveTest, QuitAndLoadNeverLoseUnsavedWork) {
  TypeClass();
  Type("\x1b");
  // Esc at the question counts as neither yes nor no: Quit returns false and the program goes on.
  EXPECT_FALSE(Quit(program.openClass, program.screen, program.settings));

  // Save chosen, then abandoned at the subject prompt: the program stays.
  Type("y\r\x1b");
  EXPECT_FALSE(Quit(program.openClass, program.screen, program.settings));
  EXPECT_TRUE(program.openClass.notSaved);

  // The same at the load question: the load is abandoned, the class stays.
  Type("y\r\x1b");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(program.openClass.book.LastName(1), "Smith");
  EXPECT_EQ(console.KeysLeft(), 0u);

  Type("n\r");
  // Only a plain no gives up the changes and lets Quit return true.
  EXPECT_TRUE(Quit(program.openClass, program.screen, program.settings));
  EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(1, 1), 0x07);
}

TEST_F(LoadSaveTest, QuitWithoutChangesEndsAtOnce) {
  EXPECT_TRUE(Quit(program.openClass, program.screen, program.settings));
  EXPECT_TRUE(console.Beeps().empty());
}

}  // namespace
}  // namespace mkt
