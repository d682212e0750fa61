// A recovery copy an earlier program left on a teacher's disk
// (tests/fixtures/recovery/typed_class, README.md there) is offered and
// brought back whole: its class, its IDs and its history.

#include <filesystem>
#include <string>

#include "filing/class_recovery.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

constexpr char kFixture[] = MARKTALLY_FIXTURES "/recovery/typed_class";
constexpr char kKey[] = "MATH_ALG1.GP1-3bccfaed~28025-1797857244";
const std::string kLock = std::string(kKey) + ".lock";
constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

class RecoveryFixtureTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = folder.Path();
    fs::copy(std::string(kFixture) + "/MATH", folder / "MATH");
    // The folders and files as the program makes them: the user's alone.
    const std::string recovery = folder / ".marktally/recovery";
    fs::create_directories(recovery);
    fs::permissions(folder / ".marktally", fs::perms::owner_all);
    fs::permissions(recovery, fs::perms::owner_all);
    // The slots 0600; the lock file as that program made it, 0644.
    for (const auto& entry : fs::directory_iterator(std::string(kFixture) + "/recovery")) {
      const std::string name = entry.path().filename().string();
      fs::copy_file(entry.path(), recovery + "/" + name);
      fs::permissions(recovery + "/" + name,
                      name == kLock
                          ? kOwnerReadWrite | fs::perms::group_read | fs::perms::others_read
                          : kOwnerReadWrite);
    }
  }
  std::string Recovery(const std::string& name) const {
    return folder / (".marktally/recovery/" + name);
  }

  testing::TempFolder folder;
};

TEST_F(RecoveryFixtureTest, ACopyWrittenByAnEarlierProgramIsOfferedAndReadWhole) {
  std::string question;
  console.OnWait([&](const HeadlessConsole& c) {
    if (question.empty() && c.Text(12, 23, 30) == "Recover ") question = c.Text(12, 23, 79);
  });
  Type("y\r");
  StartRecovery(program.openClass, program.screen, program.settings);
  EXPECT_EQ(question.substr(0, 22), "Recover ALG1.GP1 from ") << question;

  const Gradebook& book = program.openClass.book;
  EXPECT_EQ(program.openClass.currentFileName, folder / "MATH/ALG1.GP1");
  EXPECT_TRUE(program.openClass.notSaved);
  const struct {
    const char* last;
    const char* first;
    const char* id;
    const char* g1;
    const char* g2;
  } kStudents[] = {{"Smith", "Bob", "S1001", "85", "64"},
                   {"Adams", "Ann", "S1002", "92", "I"},
                   {"Baker", "Carl", "S1003", "78", ""}};
  for (int row = 1; row <= 3; ++row) {
    const auto& want = kStudents[row - 1];
    EXPECT_EQ(book.LastName(row), want.last) << row;
    EXPECT_EQ(book.FirstName(row), want.first) << row;
    EXPECT_EQ(book.StudentId(row), want.id) << row;
    EXPECT_EQ(book.Grade(1, row, 1), want.g1) << row;
    EXPECT_EQ(book.Grade(1, row, 2), want.g2) << row;
  }

  // The history comes back with it: each step taken back in turn, to the
  // class as it was loaded, which is then nothing unsaved.
  const struct {
    int row;
    int column;
  } kUndone[] = {{2, 2}, {1, 2}, {3, 1}, {2, 1}, {1, 1}};
  for (const auto& step : kUndone) {
    ASSERT_GE(program.openClass.history.Undo(program.openClass.book), 0);
    EXPECT_EQ(book.Grade(1, step.row, step.column), "") << step.row << "," << step.column;
  }
  EXPECT_TRUE(program.openClass.history.AtSaved());
  EXPECT_LT(program.openClass.history.Undo(program.openClass.book), 0);

  // The copy is this program's now, under the name it had: the next change
  // goes into it, and its lock file is the user's alone.
  program.openClass.book.SetGrade(1, 1, 3, "70");
  static_cast<void>(
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
  EXPECT_EQ(program.openClass.recovery.Counts().wholeWrites, 1);
  EXPECT_EQ(fs::status(Recovery(kLock)).permissions() & fs::perms::mask, kOwnerReadWrite);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder / ".marktally/recovery")) {
    EXPECT_EQ(entry.path().filename().string().rfind(kKey, 0), 0u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 4u);
}

}  // namespace
}  // namespace mkt
