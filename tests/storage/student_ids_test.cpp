/*
 * Saves, loads and recovers a class whose student IDs, e-mail addresses and term data (excused
 * grades, withdrawn rows, categories) live in a side file next to the class files. Each fixture
 * test gets a fresh MATH folder, writes classes with WriteClassFiles, and compares the bytes on
 * disk or the class read back with two expected side-file texts. The same texts serve in both
 * directions: what StudentIdsText gives for a loaded class must equal what the save wrote. The
 * recovery tests take the other route, through a RecoveryWriter that ends without a save and a
 * copy that is found again. The last test needs no files and checks row edits and revisions in
 * memory.
 */
#include "storage/student_ids.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fileaccess/files.h"
#include "model/grade_computation.h"
#include "model/undo_history.h"
#include "recovery/recovery_writer.h"
#include "storage/class_files.h"
#include "support/book_edit.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

// The number in the header is the format version; 1 holds just row, ID and e-mail, separated by
// tabs. Row 3 has an e-mail but no ID, so its empty field still keeps its tab. Row 2 has neither
// and gets no line.
constexpr char kSideFile[] =
    "marktally student ids 1\n1\tS-1001\tadams@school.org\n3\t\tclark@school.org\n";

// Must stay in step with kSideFile, which is the expected side file of this class. The 85 for row
// 3 is the one grade here, and later tests rely on it.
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

// The same class over a term: an excused quiz, a withdrawn student, two
// categories (one name with a letter beyond ASCII).
Gradebook ClassOfTheTerm() {
  // Grade numbers run on across pages: page 2, column 1 is grade 9, and page 6, column 8 is grade
  // 48 (5 * 8 + 8). The category masks use the bit of the same number, so 0b1110 means grades 1 to
  // 3 and bit 0 stands for no grade.
  Gradebook book = ClassWithIds();
  book.SetGrade(1, 1, 2, "70");
  book.SetGrade(2, 1, 1, "90");
  book.SetPageFlag(1, 1);
  book.SetPageFlag(2, 1);
  book.SetExcused(1, 1, 1, true);
  book.SetExcused(6, 1, 8, true);
  book.SetWithdrawn(3, true);
  book.SetCategory(1, {"Quizzes", 40, 1, {0b1110}});
  book.SetCategory(4, {"Proj\x82t", 60, 0, {(1ULL << 9) | (1ULL << 48)}});
  // The averages are compared with those of a loaded class later, so they have to be computed
  // after the last edit above.
  RecomputeAllFigures(book);
  return book;
}

// The side file of ClassOfTheTerm. Term data raises the header to version 2, and a run of grade
// numbers is shortened, as in 1-3, while separate ones are listed, as in 9,48. The category name
// is UTF-8 here: the single byte 0x82 in memory becomes the two bytes C3 A9.
constexpr char kTermSideFile[] =
    "marktally student ids 2\n1\tS-1001\tadams@school.org\n3\t\tclark@school.org\n"
    "excused\t1\t1,48\nwithdrawn\t3\n"
    "category\t1\t40\t1\t1-3\tQuizzes\ncategory\t4\t60\t0\t9,48\tProj\xC3\xA9t\n";

// Works on its own copy, so the caller's class keeps its IDs. Term data is left in place, which
// the tests of a term without IDs depend on.
Gradebook WithoutIds(Gradebook book) {
  ClearStudentIds(book);
  return book;
}

class StudentIdsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder / "MATH"); }
  std::string Path(const std::string& name) const { return folder / ("MATH/" + name); }
  // Loads into a class that already holds an ID on row 7. A load that failed to clear the old IDs
  // would show it in StudentIdsText, even where the side file is missing or damaged. The last
  // character of the name is passed on as the same '1' that the saves use.
  Gradebook Read(const std::string& name, ClassFilesRead& read) const {
    Gradebook book;
    book.SetStudentId(7, "left over");  // the class in memory before the load
    std::string device;
    read = ReadClassFilesFrom(book, device, Path(name), name.back());
    return book;
  }
  testing::TempFolder folder;
};

// A class with no IDs and no earlier side file gets none at all, and its GP1 and CF1 files are
// byte for byte those of the class with IDs.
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

// Three saves in a row: S-1001, then S-2002, then no IDs. After each one the IB1 file must hold
// what ID1 held just before it, so the last save leaves S-2002 in the backup.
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
  // Once a side file exists, a save without IDs reduces it to its header line and does not delete
  // it.
  EXPECT_EQ(ReadBytes(Path("ALG1.ID1")), "marktally student ids 1\n");
  // What a save backs up for a class that had no side file.
  EXPECT_EQ(EmptyStudentIdsText(), StudentIdsText(Gradebook()));
  EXPECT_NE(ReadBytes(Path("ALG1.IB1")).find("S-2002"), std::string::npos);
  // Nothing staged or journalled is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "MATH")) {
    EXPECT_EQ(entry.path().filename().string().find(".mkt+"), std::string::npos) << entry.path();
  }
}

TEST_F(StudentIdsTest, ADamagedSideFileIsToldItsGoodLinesReadAndTheClassStillLoads) {
  ASSERT_EQ(WriteClassFiles(ClassWithIds(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  constexpr char kNone[] = "marktally student ids 1\n";
  const struct {
    const char* label;
    std::string bytes;
    std::string why;
    std::string idsRead;  // the side file of the IDs the class then holds
  } cases[] = {
      {"foreign", "hello\n", "line 1: not a student ID file", kNone},
      {"cut short", std::string(kSideFile).substr(0, 40), "line 2: cut short", kNone},
      {"row out of range", "marktally student ids 1\n41\ta\tb\n3\tc\td\n",
       "line 2: no row of the class, or a row named twice", "marktally student ids 1\n3\tc\td\n"},
      {"row twice", "marktally student ids 1\n1\ta\tb\n1\tc\td\n",
       "line 3: no row of the class, or a row named twice", "marktally student ids 1\n1\ta\tb\n"},
      {"control byte", "marktally student ids 1\n1\ta\x1b]0;x\a\tb\n",
       "line 2: an ID or e-mail address the class cannot hold", kNone},
      {"last line cut short", std::string(kSideFile) + "4\tS-4", "line 4: cut short", kSideFile},
      {"empty", "", "line 1: empty", kNone},
      {"a mark in the first version", "marktally student ids 1\nwithdrawn\t3\n",
       "line 2: not row, ID and e-mail", kNone},
      {"category 9", "marktally student ids 2\n1\ta\tb\ncategory\t9\t10\t0\t1\tX\n",
       "line 3: not a category, or a category named twice", "marktally student ids 1\n1\ta\tb\n"},
      {"weight over 100", "marktally student ids 2\ncategory\t1\t101\t0\t1\tX\n",
       "line 2: not a category, or a category named twice", kNone},
      {"a name the class cannot hold",
       "marktally student ids 2\ncategory\t1\t1\t0\t1\t\xE2\x82\xAC\n",
       "line 2: not a category, or a category named twice", kNone},
      {"a grade number twice",
       "marktally student ids 2\ncategory\t1\t10\t0\t1-3\tA\ncategory\t2\t10\t0\t3\tB\n",
       "line 3: a grade number in two categories",
       "marktally student ids 2\ncategory\t1\t10\t0\t1-3\tA\n"},
      {"excused row twice", "marktally student ids 2\nexcused\t1\t9\nexcused\t1\t10\n",
       "line 3: not a row and its excused grade numbers, or a row named twice",
       "marktally student ids 2\nexcused\t1\t9\n"},
      {"withdrawn beyond the class", "marktally student ids 2\nwithdrawn\t41\nwithdrawn\t1\n",
       "line 2: not a withdrawn row, or a row named twice",
       "marktally student ids 2\nwithdrawn\t1\n"},
  };
  // Just the side file is replaced on each pass; the class files stay as first saved. That is why
  // the read code must be 0 and the name and grade intact whatever the side file holds.
  for (const auto& c : cases) {
    WriteBytes(Path("ALG1.ID1"), c.bytes);
    ClassFilesRead read;
    const Gradebook book = Read("ALG1.GP1", read);
    EXPECT_EQ(read.code, 0) << c.label;
    EXPECT_EQ(book.LastName(1), "Adams") << c.label;
    EXPECT_EQ(book.Grade(1, 3, 2), "85") << c.label;
    EXPECT_EQ(StudentIdsText(book), c.idsRead) << c.label;
    EXPECT_FALSE(read.studentIdsWhole) << c.label;
    EXPECT_EQ(read.studentIdsProblem, Path("ALG1.ID1") + ": " + c.why) << c.label;
  }
  // One the program may not read (a folder in its place) is told too.
  std::filesystem::remove(Path("ALG1.ID1"));
  // The path exists but cannot be read as a file, which must not pass for a class that simply has
  // no side file.
  std::filesystem::create_directory(Path("ALG1.ID1"));
  ClassFilesRead read;
  const Gradebook book = Read("ALG1.GP1", read);
  EXPECT_EQ(read.code, 0);
  EXPECT_NE(read.studentIdsProblem, "");
}

TEST_F(StudentIdsTest, ASaveToldToKeepTheSideFileLeavesItAndItsBackupAsTheyAre) {
  Gradebook book = ClassWithIds();
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  // The second save creates the IB1 backup. Without it ReadBytes would give an empty text before
  // and after, and the comparison below would prove nothing.
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  const std::string damaged = std::string(kSideFile) + "not a line\n";
  WriteBytes(Path("ALG1.ID1"), damaged);
  const std::string backup = ReadBytes(Path("ALG1.IB1"));
  // A changed grade shows that the class file itself is still written when the side file is kept.
  book.SetGrade(1, 3, 2, "70");
  // The second pass starts from the files the first one left, so neither save may rotate the
  // damaged side file into the backup.
  for (int save = 0; save < 2; ++save) {
    ClassFilesWrite write;
    write.keepStudentIds = true;
    ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1', write), 0);
    EXPECT_TRUE(write.stamps[0].exists);
  }
  EXPECT_EQ(ReadBytes(Path("ALG1.ID1")), damaged);
  EXPECT_EQ(ReadBytes(Path("ALG1.IB1")), backup);
  ClassFilesRead read;
  EXPECT_EQ(Read("ALG1.GP1", read).Grade(1, 3, 2), "70");
}

// Checks the IDs at both ends: as the text section stored in the copy, and in the class rebuilt
// from it.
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
    // The empty class is the starting point; KeepCurrent then sees a different one and makes the
    // single write counted below.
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
    // Passes over the copy of the class with IDs, which was checked above.
    if (key == keys[0]) continue;
    FoundCopy other;
    ASSERT_TRUE(TakeFoundCopy(start, key, other));
    EXPECT_EQ(other.copy.idsText, "");
    // The target still holds the IDs recovered from the first copy, so an empty section has to
    // clear them, not just add nothing.
    ReadCopiedClass(other.copy, recovered, recoveredDevice, recoveredHistory);
    EXPECT_FALSE(AnyStudentIds(recovered));
  }
}

TEST_F(StudentIdsTest, TheTermGoesInTheSideFileAndTheClassFilesStayAsWithoutIt) {
  const Gradebook book = ClassOfTheTerm();
  ASSERT_EQ(WriteClassFiles(book, "LPT1", Path("ALG1.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.ID1")), kTermSideFile);
  // The class without its term: the same class files, and the IDs' first version.
  Gradebook plain = book;
  // Removes the excused marks, withdrawn rows and categories but keeps the IDs, so the side file
  // falls back to version 1.
  ClearTermData(plain);
  ASSERT_EQ(WriteClassFiles(plain, "LPT1", Path("PLAIN.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG1.GP1")), ReadBytes(Path("PLAIN.GP1")));
  EXPECT_EQ(ReadBytes(Path("ALG1.CF1")), ReadBytes(Path("PLAIN.CF1")));
  EXPECT_EQ(ReadBytes(Path("PLAIN.ID1")), kSideFile);
  // A term without IDs still has its side file.
  ASSERT_EQ(WriteClassFiles(WithoutIds(book), "LPT1", Path("NOIDS.GP1"), '1'), 0);
  // The 32 characters are the 24-byte header line and the 8 bytes of "excused" with its tab, so no
  // ID row stands between them.
  EXPECT_EQ(ReadBytes(Path("NOIDS.ID1")).substr(0, 32), "marktally student ids 2\nexcused\t");

  // Load, and Save As under another name, keep all of it.
  ClassFilesRead read;
  const Gradebook loaded = Read("ALG1.GP1", read);
  EXPECT_TRUE(read.studentIdsWhole);
  // ClassText leaves out the averages, so two of them are compared separately below.
  EXPECT_EQ(ClassText(loaded), ClassText(book));
  EXPECT_EQ(loaded.studentAverage[1], book.studentAverage[1]);
  EXPECT_EQ(loaded.classAverage[2], book.classAverage[2]);  // without withdrawn Clark's 85
  ASSERT_EQ(WriteClassFiles(loaded, "LPT1", Path("ALG2.GP1"), '1'), 0);
  EXPECT_EQ(ReadBytes(Path("ALG2.ID1")), kTermSideFile);

  // The class files alone: the excused cells are empty, Clark counts again.
  std::filesystem::remove(Path("ALG1.ID1"));
  // Without the side file the marks are gone and the averages count whatever grades the class
  // files hold: (70 + 90) / 2 = 80 for Adams, and (70 + 85) / 2 = 77.5 for grade 2.
  const Gradebook alone = Read("ALG1.GP1", read);
  EXPECT_EQ(alone.Grade(1, 1, 1), "");
  EXPECT_FALSE(alone.Excused(1, 1, 1));
  EXPECT_FLOAT_EQ(alone.studentAverage[1], 80);  // 70 and 90
  EXPECT_FLOAT_EQ(alone.classAverage[2], 77.5);  // 70 and 85
}

// A mark on a cell with a grade is dropped without being reported as damage, so studentIdsWhole
// stays true. Grade 5 of the same row is empty and keeps its mark.
TEST_F(StudentIdsTest, AGradeTheClassFileHoldsOutweighsAnExcusedMark) {
  ASSERT_EQ(WriteClassFiles(ClassWithIds(), "LPT1", Path("ALG1.GP1"), '1'), 0);
  // Row 3's grade 2 is 85 in the class file: typed since by another program.
  WriteBytes(Path("ALG1.ID1"), "marktally student ids 2\nexcused\t3\t2,5\n");
  ClassFilesRead read;
  const Gradebook book = Read("ALG1.GP1", read);
  EXPECT_TRUE(read.studentIdsWhole);
  EXPECT_EQ(book.Grade(1, 3, 2), "85");
  EXPECT_FALSE(book.Excused(1, 3, 2));
  EXPECT_TRUE(book.Excused(1, 3, 5));
}

TEST_F(StudentIdsTest, TheRecoveryCopyCarriesTheTerm) {
  // No IDs here, so the term data alone must be enough for the copy to carry it.
  const Gradebook book = WithoutIds(ClassOfTheTerm());
  const std::string classPath = Path("ALG1.GP1");
  {
    // Ended without a save, as when the program is killed: the copy stays.
    RecoveryWriter writer;
    UndoHistory history;
    const ClassFileStamps files{};
    writer.TakeClass({Gradebook(), folder.Path(), classPath, "LPT1", history, files});
    writer.KeepCurrent({book, folder.Path(), classPath, "LPT1", history, files}, false);
  }
  const std::vector<std::string> keys = RecoveryKeys(folder.Path());
  ASSERT_EQ(keys.size(), 1u);
  FoundCopy found;
  ASSERT_TRUE(TakeFoundCopy(folder.Path(), keys[0], found));
  // This class has IDs and the copied one has none. ClassText includes IDs, so any left behind
  // would make the comparison fail.
  Gradebook recovered = ClassOfTheTerm();  // what the program held is replaced
  std::string device;
  UndoHistory history;
  ReadCopiedClass(found.copy, recovered, device, history);
  EXPECT_EQ(ClassText(recovered), ClassText(book));
}

// IDs and e-mails move with their row: after the swap Adams's are on row 3, and ClearNames(3)
// removes them.
TEST(StudentIds, SwapsAndClearsWithTheRowAndRaisesTheRevision) {
  Gradebook book = ClassWithIds();
  std::uint64_t revision = book.Revision();
  book.SwapRows(1, 3);
  EXPECT_GT(book.Revision(), revision);
  EXPECT_EQ(book.StudentId(3), "S-1001");
  EXPECT_EQ(book.Email(1), "clark@school.org");
  revision = book.Revision();
  // Setting the value a row already has must not raise the revision, or an unchanged class would
  // look edited.
  book.SetEmail(1, "clark@school.org");  // no change
  EXPECT_EQ(book.Revision(), revision);
  book.ClearNames(3);
  EXPECT_FALSE(book.RowHasIds(3));
  // The clear was the latest change and touched row 3, so the row's revision equals that of the
  // whole class.
  EXPECT_EQ(book.RowRevision(3), book.Revision());
}

}  // namespace
}  // namespace mkt
