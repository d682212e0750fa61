#include "storage/student_ids.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fileaccess/files.h"
#include "model/undo_history.h"
#include "recovery/recovery_writer.h"
#include "storage/class_files.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr char kSideFile[] =
    "marktally student ids 1\n1\tS-1001\tadams@school.org\n3\t\tclark@school.org\n";

Gradebook ClassWithIds() {
  Gradebook book;
  book.SetLastName(1, "Adams");
  book.SetFirstName(1, "Amy");
  book.SetLastName(3, "Clark");
  book.SetGrade(1, 3, 2, "85");
  book.SetStudentId(1, "S-1001");
  book.SetEmail(1, "adams@school.org");
  book.SetEmail(3, "clark@school.org");
  return book;
}

Gradebook WithoutIds(Gradebook book) {
  ClearStudentIds(book);
  return book;
}

class StudentIdsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder / "MATH"); }
  std::string Path(const std::string& name) const { return folder / ("MATH/" + name); }
  Gradebook Read(const std::string& name, ClassFilesRead& read) const {
    Gradebook book;
    book.SetStudentId(7, "left over");  // the class in memory before the load
    std::string device;
    read = ReadClassFilesFrom(book, device, Path(name), name.back());
    return book;
  }
  testing::TempFolder folder;
};

TEST_F(StudentIdsTest, SaveWritesTheSideFileAndTheClassFilesAsWithoutIds) {
  const Gradebook book = ClassWithIds();
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.ID1")), kSideFile);
  // Save As of the class without IDs elsewhere: the same class files, no side file.
  ASSERT_EQ(WriteClassFiles(WithoutIds(book), "LPT1", Path("PLAIN.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.GP1")), ReadBytes(Path("PLAIN.GP1")));
  EXPECT_EQ(ReadBytes(Path("ALG1.CF1")), ReadBytes(Path("PLAIN.CF1")));
  EXPECT_FALSE(Exists(Path("PLAIN.ID1")));
  // Save As under another name takes the IDs along.
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG2.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG2.ID1")), kSideFile);

  ClassFilesRead read;
  const Gradebook loaded = Read("ALG1.GP1", read);
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.studentIdsProblem, "");
  EXPECT_EQ(StudentIdsText(loaded), kSideFile);  // and row 7's ID of before is gone
  const Gradebook plain = Read("PLAIN.GP1", read);
  EXPECT_EQ(read.studentIdsProblem, "");
  EXPECT_FALSE(AnyStudentIds(plain));
}

TEST_F(StudentIdsTest, TheBackupsKeepTheIdsOfTheSaveBefore) {
  Gradebook book = ClassWithIds();
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  EXPECT_FALSE(Exists(Path("ALG1.IB1")));  // the first save has nothing to back up
  book.SetStudentId(1, "S-2002");
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.IB1")), kSideFile);
  EXPECT_NE(ReadBytes(Path("ALG1.ID1")).find("S-2002"), std::string::npos);
  // All IDs taken away: the side file says so, the backup keeps the ones before.
  ASSERT_EQ(WriteClassFiles(WithoutIds(book), "LPT1", Path("ALG1.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.ID1")), "marktally student ids 1\n");
  EXPECT_NE(ReadBytes(Path("ALG1.IB1")).find("S-2002"), std::string::npos);
  // Nothing staged or journalled is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "MATH")) {
    EXPECT_EQ(entry.path().filename().string().find(".mkt+"), std::string::npos) << entry.path();
  }
}

TEST_F(StudentIdsTest, ADamagedSideFileIsToldAndTheClassStillLoads) {
  ASSERT_EQ(WriteClassFiles(ClassWithIds(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  const struct {
    const char* label;
    std::string bytes;
    std::string why;
  } cases[] = {
      {"foreign", "hello\n", "line 1: not a student ID file"},
      {"cut short", std::string(kSideFile).substr(0, 40), "line 2: cut short"},
      {"row out of range", "marktally student ids 1\n41\ta\tb\n",
       "line 2: no row of the class, or a row named twice"},
      {"row twice", "marktally student ids 1\n1\ta\tb\n1\tc\td\n",
       "line 3: no row of the class, or a row named twice"},
      {"control byte", "marktally student ids 1\n1\ta\x1b]0;x\a\tb\n",
       "line 2: an ID or e-mail address the class cannot hold"},
      {"empty", "", "line 1: empty"},
  };
  for (const auto& c : cases) {
    WriteBytes(Path("ALG1.ID1"), c.bytes);
    ClassFilesRead read;
    const Gradebook book = Read("ALG1.GP1", read);
    EXPECT_EQ(read.code, 0) << c.label;
    EXPECT_EQ(book.LastName(1), "Adams") << c.label;
    EXPECT_EQ(book.Grade(1, 3, 2), "85") << c.label;
    EXPECT_FALSE(AnyStudentIds(book)) << c.label;
    EXPECT_EQ(read.studentIdsProblem, Path("ALG1.ID1") + ": " + c.why) << c.label;
  }
  // One the program may not read (a folder in its place) is told too.
  std::filesystem::remove(Path("ALG1.ID1"));
  std::filesystem::create_directory(Path("ALG1.ID1"));
  ClassFilesRead read;
  const Gradebook book = Read("ALG1.GP1", read);
  EXPECT_EQ(read.code, 0);
  EXPECT_NE(read.studentIdsProblem, "");
}

TEST_F(StudentIdsTest, TheRecoveryCopyCarriesTheIds) {
  const Gradebook book = ClassWithIds();
  const std::string start = folder.Path();
  const std::string classPath = Path("ALG1.GP1");
  const std::string device = "LPT1";
  const ClassFileStamps files{};
  {
    // Ended without a save, as when the program is killed: the copy stays.
    RecoveryWriter writer;
    UndoHistory history;
    writer.TakeClass({Gradebook(), start, classPath, device, history, files});  // as at start
    writer.KeepCurrent({book, start, classPath, device, history, files}, false);
    ASSERT_EQ(writer.Counts().writes, 1);
  }
  const std::vector<std::string> keys = RecoveryKeys(start);
  ASSERT_EQ(keys.size(), 1u);
  FoundCopy found;
  ASSERT_TRUE(TakeFoundCopy(start, keys[0], found));
  EXPECT_EQ(found.copy.idsText, kSideFile);
  Gradebook recovered;
  std::string recoveredDevice;
  UndoHistory recoveredHistory;
  ReadCopiedClass(found.copy, recovered, recoveredDevice, recoveredHistory);
  EXPECT_EQ(StudentIdsText(recovered), kSideFile);
  EXPECT_EQ(recovered.LastName(3), "Clark");

  // A class without IDs: no section, and nothing recovered into the IDs.
  {
    RecoveryWriter writer;
    const Gradebook plain = WithoutIds(book);
    const std::string otherPath = Path("PLAIN.GP1");
    UndoHistory history;
    writer.TakeClass({Gradebook(), start, otherPath, device, history, files});
    writer.KeepCurrent({plain, start, otherPath, device, history, files}, false);
  }
  for (const std::string& key : RecoveryKeys(start)) {
    if (key == keys[0]) continue;
    FoundCopy other;
    ASSERT_TRUE(TakeFoundCopy(start, key, other));
    EXPECT_EQ(other.copy.idsText, "");
    ReadCopiedClass(other.copy, recovered, recoveredDevice, recoveredHistory);
    EXPECT_FALSE(AnyStudentIds(recovered));
  }
}

TEST(StudentIds, SwapsAndClearsWithTheRowAndRaisesTheRevision) {
  Gradebook book = ClassWithIds();
  std::uint64_t revision = book.Revision();
  book.SwapRows(1, 3);
  EXPECT_GT(book.Revision(), revision);
  EXPECT_EQ(book.StudentId(3), "S-1001");
  EXPECT_EQ(book.Email(1), "clark@school.org");
  revision = book.Revision();
  book.SetEmail(1, "clark@school.org");  // no change
  EXPECT_EQ(book.Revision(), revision);
  book.ClearNames(3);
  EXPECT_FALSE(book.RowHasIds(3));
  EXPECT_EQ(book.RowRevision(3), book.Revision());
}

}  // namespace
}  // namespace mkt
