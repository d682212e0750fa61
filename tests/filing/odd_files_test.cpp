// Files and folders that are not what a class is made of: each is refused
// with a box naming it, and nothing is read from, written to, replaced or
// waited on; texts longer than their fields are cut.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "filing/load_save.h"
#include "storage/class_format.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

// Saves a good class, lets a test put something odd in its place, and records each problem box so
// that its exact text can be compared.
class OddFilesTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = start.Path();
    program.settings.printerDevice = "LPT1:BIN";
    // Every problem box, as "code message", seen when it waits for its key.
    console.OnWait([this](const HeadlessConsole& screen) {
      const std::string title = screen.Text(10, 25, 54);
      // The code starts 9 characters on: 8 for the word and its space, 1 for the character after
      // them. Waits with no such title in row 10 are ignored.
      const std::string::size_type at = title.find("PROBLEM ");
      if (at == std::string::npos) return;
      std::string code = title.substr(at + 9);
      code = code.substr(0, code.find_first_not_of("0123456789"));
      std::string message = screen.Text(12, 28, 53);
      // On an all-blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole message
      // is erased.
      message.erase(message.find_last_not_of(' ') + 1);
      // One box can be seen at more than one wait, so a text equal to the last one is not added
      // again. Two boxes in a row with the same text therefore also count as one entry.
      if (boxes.empty() || boxes.back() != code + " " + message)
        boxes.push_back(code + " " + message);
    });
  }
  // A saved class MATH/ALG1 (period 1) whose last name is given.
  void SaveClass(const std::string& lastName) {
    program.openClass.book.SetLastName(1, lastName);
    program.openClass.book.SetGrade(1, 1, 1, "85");
    program.openClass.remembered = {};
    // The overwrite question comes only when the ClassFile is already there, so y is typed only
    // then; a spare key would fail the KeysLeft check below.
    Type(testing::Exists(At("MATH/ALG1.GP1")) ? "MATH\r1\rALG1\ry\r" : "MATH\r1\rALG1\r");
    ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
    ASSERT_EQ(console.KeysLeft(), 0u);
    program.openClass.notSaved = false;
    // Gives up the lock that the save took, so the test can delete or swap the files and then open
    // the class anew.
    program.openClass.classLock.Release();
  }
  std::string At(const std::string& relative) const { return start / relative; }

  testing::TempFolder start;
  // Lies apart from the start folder and holds what the links point to, so a command that followed
  // a link would show here.
  testing::TempFolder outside;
  std::vector<std::string> boxes;
};

// Each case replaces one file of a saved class with the odd entry, then tries Load File, Save As
// and Save on it in turn.
TEST_F(OddFilesTest, EachOddEntryIsRefusedByNameAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::string& math, const std::string& outside)> make;
    const char* box;
  };
  const Case cases[] = {
      {"ColumnFile FIFO",
       [](const std::string& math, [[maybe_unused]] const std::string& out) {
         // Opening a FIFO to read blocks until a writer comes, so a load that opened it before
         // checking its type would hang the test.
         ASSERT_EQ(::mkfifo((math + "/ALG1.CF1").c_str(), 0600), 0);
       },
       "75 ALG1.CF1: not a file"},
      {"ColumnFile link to /dev/zero",
       [](const std::string& math, [[maybe_unused]] const std::string& out) {
         // Reading /dev/zero never reaches an end, so the type has to be checked before the
         // contents are read.
         fs::create_symlink("/dev/zero", (math + "/ALG1.CF1"));
       },
       "75 ALG1.CF1: not a file"},
      {"ClassFile link to a file outside",
       [](const std::string& math, [[maybe_unused]] const std::string& out) {
         WriteBytes(out + "/passwd", "root:x:0:0:root:/root:/bin/bash\n");
         fs::create_symlink(out + "/passwd", (math + "/ALG1.GP1"));
       },
       "75 ALG1.GP1: not a file"},
      {"ColumnFile folder",
       [](const std::string& math, [[maybe_unused]] const std::string& out) {
         fs::create_directory((math + "/ALG1.CF1"));
       },
       "75 ALG1.CF1: not a file"},
      {"backup FIFO",
       [](const std::string& math, [[maybe_unused]] const std::string& out) {
         // The backup is not part of the class to load, yet the same box is expected from Load
         // File as from the saves.
         ASSERT_EQ(::mkfifo((math + "/ALG1.BK1").c_str(), 0600), 0);
       },
       "75 ALG1.BK1: not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(At("MATH"));
    SaveClass("Saved");
    // Skips the code and its space: "75 ALG1.CF1: not a file" becomes "ALG1.CF1: not a file", and
    // the part before the colon is the file to replace.
    const std::string name = c.box + 3;
    fs::remove_all(At("MATH/" + name.substr(0, name.find(':'))));
    c.make(At("MATH"), outside.Path());
    // symlink_status looks at the link itself and does not follow it, so a link replaced by a
    // regular file would show as a changed type.
    const auto before = fs::symlink_status(At("MATH/" + name.substr(0, name.find(':')))).type();

    // Load File: the box, and the class in memory stays.
    program.openClass.book.SetLastName(1, "InMemory");
    boxes.clear();
    program.openClass.remembered = {};
    Type("MATH\r1\rALG1\r ");
    LoadFile(program.openClass, program.screen, program.settings);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(program.openClass.book.LastName(1), "InMemory");

    // Save As over it, and Save to it: the same box, nothing replaced.
    boxes.clear();
    program.openClass.remembered = {};
    // No y is typed: the refusal must come before the overwrite question, and the space closes the
    // box.
    Type("MATH\r1\rALG1\r ");
    EXPECT_FALSE(SaveAs(program.openClass, program.screen, program.settings));
    Type(" ");
    EXPECT_FALSE(Save(program.openClass, program.screen, program.settings, At("MATH/ALG1.GP1")));
    // Save As and Save each showed a box. Their texts are equal, so the recorder holds just one.
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(fs::symlink_status(At("MATH/" + name.substr(0, name.find(':')))).type(), before);
  }
  // Checked after all the cases, so it also shows that no save wrote through the link.
  EXPECT_EQ(ReadBytes(outside / "passwd"), "root:x:0:0:root:/root:/bin/bash\n");
}

TEST_F(OddFilesTest, ALinkedSubjectFolderIsRefused) {
  SaveClass("Saved");
  fs::rename(At("MATH"), outside / "MATH");
  // The folder behind the link holds a complete, good class, so only the link itself can be the
  // reason for the refusal.
  fs::create_directory_symlink(outside / "MATH", At("MATH"));
  const std::string outsideClass = ReadBytes(outside / "MATH/ALG1.GP1");
  program.openClass.book.SetLastName(1, "InMemory");
  program.openClass.remembered = {};
  // Only the subject is typed: the box must come right after it, before period and name are asked.
  // Its text gives the subject as typed, hence math in the second box.
  Type("MATH\r ");
  LoadFile(program.openClass, program.screen, program.settings);
  program.openClass.remembered = {};
  Type("math\r ");
  EXPECT_FALSE(SaveAs(program.openClass, program.screen, program.settings));
  EXPECT_EQ(boxes, (std::vector<std::string>{"75 MATH: not a folder", "75 math: not a folder"}));
  // Save to a path through the link (a class loaded before the link was made).
  boxes.clear();
  Type(" ");
  // Save is given a path and has no prompts, so the folder has to be checked here too and not only
  // where the subject is typed.
  EXPECT_FALSE(Save(program.openClass, program.screen, program.settings, At("MATH/ALG1.GP1")));
  EXPECT_EQ(boxes, std::vector<std::string>{"75 MATH: not a folder"});
  EXPECT_EQ(ReadBytes(outside / "MATH/ALG1.GP1"), outsideClass);
  EXPECT_EQ(program.openClass.book.LastName(1), "InMemory");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(OddFilesTest, LongTextsAreCutAndHugeFilesRefused) {
  SaveClass("Saved");
  // A last name of a million characters and a long description: cut on load.
  std::string classText = ReadBytes(At("MATH/ALG1.GP1"));
  // The ClassFile begins with the last name of row 1 in quotes, so the first 7 characters, "Saved"
  // with its quotes, are replaced.
  classText.replace(0, std::string("\"Saved\"").size(), "\"" + std::string(1000000, 'N') + "\"");
  WriteBytes(At("MATH/ALG1.GP1"), classText);
  std::string columnText = ReadBytes(At("MATH/ALG1.CF1"));
  const std::string::size_type description = columnText.find("1,\"\",1");
  // Replaces the 5 characters 1,"", and leaves the 1 that follows, so the line keeps its number of
  // fields and only the description grows.
  columnText.replace(description, 5, "1,\"" + std::string(300, 'D') + "\",");
  WriteBytes(At("MATH/ALG1.CF1"), columnText);
  program.openClass.remembered = {};
  Type("MATH\r1\rALG1\r");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(program.openClass.book.LastName(1), std::string(15, 'N'));
  EXPECT_EQ(program.openClass.book.Column(1).description, std::string(20, 'D'));
  // The grade comes after the long name in the file, so reading it right shows that the rest of
  // the name was skipped and not taken for the next fields.
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "85");

  // Above the bound the file is not ours: the short-file code, nothing read.
  classText.append(2 * 1024 * 1024, ' ');
  WriteBytes(At("MATH/ALG1.GP1"), classText);
  program.openClass.book.SetLastName(1, "InMemory");
  program.openClass.notSaved = false;
  program.openClass.remembered = {};
  Type("MATH\r1\rALG1\r ");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_EQ(boxes, std::vector<std::string>{"62 Operation failure"});
  EXPECT_EQ(program.openClass.book.LastName(1), "InMemory");
}

TEST_F(OddFilesTest, OnlyTheProgramsOwnTemporaryFilesAreCleared) {
  SaveClass("First");
  // Names close to those of the staged files but without the .mkt+ beginning. A clean-up that
  // matched only the dot and the class name would delete some of them.
  const char* teachers[] = {".ALG1.GP1.backup", ".ALG1.GP1.abcdef", ".ALG1.CF1.123456",
                            "ALG1.GP1~"};
  for (const char* name : teachers) WriteBytes(At(std::string("MATH/") + name), "mine");
  // What a killed save leaves: staged files of the class.
  WriteBytes(At("MATH/.mkt+ALG1.GP1+Ab3dE9"), "half");
  WriteBytes(At("MATH/.mkt+ALG1.BK1+zzzzzz"), "half");
  // Three Enters take the answers remembered from SaveClass, and y agrees to overwrite.
  Type("\r\r\ry\r");
  ASSERT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
  for (const char* name : teachers) {
    EXPECT_EQ(ReadBytes(At(std::string("MATH/") + name)), "mine") << name;
  }
  EXPECT_FALSE(testing::Exists(At("MATH/.mkt+ALG1.GP1+Ab3dE9")));
  // The clean-up also covers staged backups, not only the staged ClassFile.
  EXPECT_FALSE(testing::Exists(At("MATH/.mkt+ALG1.BK1+zzzzzz")));
}

}  // namespace
}  // namespace mkt
