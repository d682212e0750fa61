#include "storage/save_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_EQ(ListFolder(folder, names), 0);
  return names;
}

TEST(SaveJournal, OnlyAWholeJournalOfTheClassOwnFilesIsRead) {
  const std::string classPath = "/start/MATH/ALG1.GP1";
  const std::vector<JournalEntry> entries = {{".mkt+ALG1.BK1+a1b2c3", "ALG1.BK1"},
                                             {".mkt+ALG1.GP1+zZ9y8x", "ALG1.GP1"}};
  const std::string text = JournalText(entries);
  // Byte for byte what journals on disk hold, check sum and all.
  EXPECT_EQ(text,
            "marktally save 1\n.mkt+ALG1.BK1+a1b2c3\tALG1.BK1\n.mkt+ALG1.GP1+zZ9y8x\tALG1.GP1\n"
            "end 2 245377c5abffdb04\n");
  std::vector<JournalEntry> read;
  ASSERT_TRUE(ReadJournal(text, classPath, '1', read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].staged, ".mkt+ALG1.GP1+zZ9y8x");
  EXPECT_EQ(read[1].target, "ALG1.GP1");
  EXPECT_TRUE(ReadJournal(text, "/start/MATH/alg1.GP1", '1', read));  // letter case is no matter

  // Torn at any byte: never a journal.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(ReadJournal(text.substr(0, length), classPath, '1', read)) << length;
  }
  const std::vector<std::vector<JournalEntry>> foreign = {
      {{".mkt+passwd+a1b2c3", "passwd"}},      // not a file of the class
      {{".mkt+ALG1.GP2+a1b2c3", "ALG1.GP2"}},  // another period's
      {{"ALG1.CF1", "ALG1.GP1"}},              // not a staged name
      {{".mkt+ALG1.GP1+../../x", "ALG1.GP1"}},
      {{".mkt+ALG1.GP1+../abc", "ALG1.GP1"}},  // leaves the folder
      {{".mkt+../ALG1.GP1+a1b2c3", "../ALG1.GP1"}},
  };
  for (const auto& bad : foreign) {
    EXPECT_FALSE(ReadJournal(JournalText(bad), classPath, '1', read)) << bad[0].staged;
  }
  std::string altered = text;
  altered[text.find("BK1")] = 'C';  // a file name changed, the sum not
  EXPECT_FALSE(ReadJournal(altered, classPath, '1', read));
}

// A journal that cannot be read (here a FIFO where it stands) is no licence to
// clear the staged files it may name: they stay for a finish that can read it.
TEST(SaveJournal, AnUnreadableJournalKeepsTheStagedFiles) {
  TempFolder folder;
  const std::string classPath = folder / "ALG1.GP1";
  WriteBytes(folder / ".mkt+ALG1.GP1+a1b2c3", "new class");
  ASSERT_EQ(::mkfifo(JournalPath(classPath).c_str(), 0600), 0);
  EXPECT_NE(FinishInterruptedSave(classPath, '1'), kFileOk);
  EXPECT_TRUE(Exists(folder / ".mkt+ALG1.GP1+a1b2c3"));
}

TEST(SaveJournal, AKilledSaveIsFinishedFromItsJournalOrUndoneWithoutOne) {
  TempFolder folder;
  const std::string classPath = folder / "ALG1.GP1";
  const char* targets[] = {"ALG1.BK1", "ALG1.CB1", "ALG1.GP1", "ALG1.CF1"};
  for (const char* name : targets) WriteBytes(folder / name, std::string("old ") + name);

  // Every new file staged and the journal written; killed after two renames.
  Folder held;
  ASSERT_EQ(LocateFolder(folder.Path(), held), 0);
  std::vector<JournalEntry> entries;
  for (const char* name : targets) {
    std::string staged;
    ASSERT_EQ(StageFile(held, name, std::string("new ") + name, staged), 0);
    entries.push_back({staged, name});
  }
  ASSERT_EQ(WriteFileAtomically(JournalPath(classPath), JournalText(entries)), 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(CommitStagedFile(held, entries[i].staged, entries[i].target), 0);
  }
  ASSERT_EQ(FinishInterruptedSave(classPath, '1'), 0);
  for (const char* name : targets) EXPECT_EQ(ReadBytes(folder / name), std::string("new ") + name);
  EXPECT_EQ(Names(folder.Path()),
            (std::vector<std::string>{"ALG1.BK1", "ALG1.CB1", "ALG1.CF1", "ALG1.GP1"}));

  // Killed before its journal: the staged files go, the class stays.
  for (const char* name : targets) {
    std::string staged;
    ASSERT_EQ(StageFile(held, name, "newer", staged), 0);
  }
  ASSERT_EQ(FinishInterruptedSave(classPath, '1'), 0);
  for (const char* name : targets) EXPECT_EQ(ReadBytes(folder / name), std::string("new ") + name);
  EXPECT_EQ(Names(folder.Path()).size(), 4u);
}

}  // namespace
}  // namespace mkt
