/*
 * Checks merging a school's list into a class already on disk. The fixture writes a class of four
 * students before each test, and Merge then runs MergeRosterCsv as a dry run or with apply set.
 * The outcome is judged by the report, the problems, the class read back and a byte comparison of
 * the subject's folder. Besides the normal merge, the tests cover a list that would pass 40
 * students and a class held by another process.
 */
#include "exchange/roster_merge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "exchange/class_exchange.h"
#include "fileaccess/file_lock.h"
#include "storage/class_files.h"
#include "storage/class_lock.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

// Adams (ID and e-mail, a grade), Baker (e-mail only), Núñez (a wrong ID),
// Davis (whom the school's list no longer names).
Gradebook KnownClass() {
  Gradebook book;
  book.SetLastName(1, "Adams");
  book.SetFirstName(1, "Amy");
  book.SetStudentId(1, "S-1001");
  book.SetEmail(1, "amy.adams@school.org");
  book.SetGrade(1, 1, 1, "92");
  book.SetPageFlag(1, 1);
  book.SetLastName(2, "Baker");
  book.SetFirstName(2, "Bob");
  book.SetEmail(2, "bob.baker@school.org");
  book.SetLastName(3,
                   "N\xA3\xA4"
                   "ez");
  book.SetFirstName(3, "Jos\x82");
  book.SetStudentId(3, "S-9999");
  book.SetLastName(4, "Davis");
  book.SetFirstName(4, "Dan");
  return book;
}

// Adams by ID (letter case of the name aside), Baker by e-mail under another
// name, Nunez by name without accents, and Evans whom the class lacks.
constexpr char kSchoolList[] =
    "Last name,First name,ID number,Email address\n"
    "ADAMS,Amy,S-1001,amy.adams@school.org\n"
    "Smith,Robert,S-1002,BOB.BAKER@school.org\n"
    "Nunez,Jose,S-1003,jose@school.org\n"
    "Evans,Eve,S-1005,eve@school.org\n";

class RosterMergeTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so no test merges into a class
  // that was not written.
  void SetUp() override {
    std::filesystem::create_directory(folder / "MATH");
    ASSERT_EQ(WriteClassFiles(KnownClass(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  }
  std::string Path(const std::string& name) const { return folder / ("MATH/" + name); }
  // Every file of the subject with its bytes (the empty lock file any look
  // at the class leaves aside).
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "MATH")) {
      const std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // a name with the same text further on is still compared.
      if (name.rfind(".mkt+lock+", 0) != 0) files[name] = testing::ReadBytes(entry.path());
    }
    return files;
  }
  // Asks for math and alg1 in small letters although the disk has MATH and ALG1.GP1, so each merge
  // also depends on a lookup that ignores case. The name r.csv only labels messages.
  bool Merge(const std::string& csv, bool apply, RosterMergeResult& result) const {
    return MergeRosterCsv(folder.Path(), {"math", "1", "alg1"}, {csv, "r.csv"}, apply, result);
  }
  // gtest builds a new fixture object for each test, so each one starts with its own folder and
  // class.
  testing::TempFolder folder;
};

TEST_F(RosterMergeTest, ShowsWhatItWouldChangeThenWritesIt) {
  ASSERT_TRUE(ClassFilePresent(folder.Path(), {"math", "1", "alg1"}));
  EXPECT_FALSE(ClassFilePresent(folder.Path(), {"math", "2", "alg1"}));
  const auto before = Files();
  RosterMergeResult dry;
  ASSERT_TRUE(Merge(kSchoolList, false, dry)) << ::testing::PrintToString(dry.problems);
  const std::vector<std::string> report = {
      "line 2: row 1 Adams, Amy (by ID)",
      "line 3: row 2 Baker, Bob (by e-mail): ID S-1002",
      "line 4: row 3 Núñez, José (by name): ID S-9999 -> S-1003, e-mail jose@school.org",
      "line 5: row 5 Evans, Eve (new): ID S-1005, e-mail eve@school.org",
      "not in the file: row 4 Davis, Dan (kept)",
      "4 students in the file: 3 matched, 1 new, 2 with an ID or e-mail address to write; 1 of "
      "the class not in the file",
  };
  EXPECT_EQ(dry.report, report);
  // Rows 2 and 3 have something to write and row 5 is new, which makes three; Adams matches with
  // nothing to add.
  EXPECT_EQ(dry.changes, 3);
  EXPECT_EQ(Files(), before);

  RosterMergeResult applied;
  ASSERT_TRUE(Merge(kSchoolList, true, applied)) << ::testing::PrintToString(applied.problems);
  EXPECT_EQ(applied.report, report);
  Gradebook book;
  std::string device;
  ASSERT_EQ(ReadClassFilesFrom(book, device, Path("ALG1.GP1"), '1').code, 0);
  // Starts from the old class and sets only what the merge may write. Matched students therefore
  // keep their names: row 1 stays Adams, not ADAMS, and row 2 stays Baker, not Smith.
  Gradebook expected = KnownClass();
  expected.SetStudentId(2, "S-1002");
  expected.SetStudentId(3, "S-1003");
  expected.SetEmail(3, "jose@school.org");
  expected.SetLastName(5, "Evans");
  expected.SetFirstName(5, "Eve");
  expected.SetStudentId(5, "S-1005");
  expected.SetEmail(5, "eve@school.org");
  // Row 6 is compared as well, to show that nothing was added after Evans.
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(book.LastName(row), expected.LastName(row)) << row;
    EXPECT_EQ(book.FirstName(row), expected.FirstName(row)) << row;
    EXPECT_EQ(book.StudentId(row), expected.StudentId(row)) << row;
    EXPECT_EQ(book.Email(row), expected.Email(row)) << row;
  }
  EXPECT_EQ(book.Grade(1, 1, 1), "92");
  EXPECT_TRUE(testing::Exists(Path("ALG1.BK1")));

  // The same list again changes nothing and writes nothing.
  const auto merged = Files();
  RosterMergeResult again;
  ASSERT_TRUE(Merge(kSchoolList, true, again));
  EXPECT_EQ(again.changes, 0);
  EXPECT_EQ(Files(), merged);
}

TEST_F(RosterMergeTest, RefusesWhatWouldPassFortyStudentsAndWritesNothing) {
  Gradebook book = KnownClass();
  // Fills rows 5 to 39, leaving one free. Adams matches row 1 and Evans would fit in row 40, so
  // only Fox and Gray are named, yet nothing at all is written.
  for (int row = 5; row <= 39; ++row) book.SetLastName(row, "S" + std::to_string(row));
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  const auto before = Files();
  RosterMergeResult result;
  EXPECT_FALSE(Merge("Adams,Amy\nEvans,Eve\nFox,Fay\nGray,Gus\n", true, result));
  EXPECT_EQ(result.problems,
            (std::vector<std::string>{
                "r.csv, line 3: new student \"Fox, Fay\" would be row 41: more than 40 students",
                "r.csv, line 4: new student \"Gray, Gus\" would be row 42: more than 40 students",
            }));
  EXPECT_EQ(Files(), before);
}

TEST_F(RosterMergeTest, ApplyIsRefusedWhileTheClassIsOpenElsewhere) {
  const auto before = Files();
  FileLock held;
  ClassLock lock(held, Path("ALG1.GP1"));
  ASSERT_TRUE(lock.Allowed());
  lock.Keep();
  const int child = fork();
  if (child == 0) {
    RosterMergeResult dry;
    RosterMergeResult applied;
    const bool shown = Merge(kSchoolList, false, dry);
    const bool written = Merge(kSchoolList, true, applied);
    // A failed expectation in the child would not reach the parent, so the result travels as the
    // exit status. _exit runs no destructors, so the child does not tear down its copies of the
    // lock and the folder, nor return into gtest.
    _exit(shown && dry.changes == 3 && !written &&
                  applied.problems == std::vector<std::string>{"ALG1 in use elsewhere"}
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only for a child that ended normally, so that is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace mkt
