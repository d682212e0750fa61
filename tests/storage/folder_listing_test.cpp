// The listing kept of a subject folder between loads: whatever another
// program makes, removes or renames there between two loads (or a folder put
// in the subject's place, or more events than the watch can hold) is seen
// by the next load as a fresh listing would see it.

#include "storage/folder_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fileaccess/folder.h"
#include "model/gradebook.h"
#include "storage/class_files.h"
#include "storage/student_ids.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::TempFolder;

// A load as the screen makes it: the finish of a killed save, then the read
// of the class from the names the finish found.
ClassFilesRead Load(const std::string& classPath, Gradebook& book) {
  FolderNames listed;
  ClassFilesRead read;
  read.code = FinishSave(classPath, '1', &listed);
  if (read.code != 0) return read;
  std::string device;
  return ReadClassFilesFrom(book, device, classPath, '1', &listed);
}

// Another program's work in the start folder, through the shell.
void Elsewhere(const std::string& start, const std::string& commands) {
  const std::string line = "cd '" + start + "' && " + commands;
  ASSERT_EQ(std::system(line.c_str()), 0) << commands;
}

// Adams's class (with an ID when given) saved as MATH/ALG1.GP1, then loaded
// once, so its folder's listing is kept from here.
void SaveAndLoadAdams(const std::string& start, const std::string& classPath,
                      const char* id = nullptr) {
  Elsewhere(start, "mkdir MATH");
  Gradebook book;
  book.SetLastName(1, "Adams");
  if (id != nullptr) book.SetStudentId(1, id);
  ASSERT_EQ(WriteClassFiles(book, "LPT1", classPath, '1'), 0);
  Gradebook loaded;
  ASSERT_EQ(Load(classPath, loaded).code, 0);
}

struct Between {
  const char* what;
  const char* commands;  // run in the start folder between the two loads
  const char* swept;     // a file the second load must have removed, or ""
  const char* id;        // the first student's ID the second load reads
};

class FolderListingTest : public ::testing::TestWithParam<Between> {};

TEST_P(FolderListingTest, TheLoadAfterAnotherProgramSeesWhatItDid) {
  const Between& step = GetParam();
  TempFolder start;
  const std::string classPath = start / "MATH/ALG1.GP1";
  ASSERT_NO_FATAL_FAILURE(SaveAndLoadAdams(start.Path(), classPath, "A-1"));
  Gradebook loaded;

  Elsewhere(start.Path(), step.commands);
  const ClassFilesRead read = Load(classPath, loaded);
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(loaded.LastName(1), "Adams");
  EXPECT_EQ(loaded.StudentId(1), step.id);
  if (*step.swept != '\0') {
    EXPECT_FALSE(Exists(start / step.swept)) << step.swept;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FolderListingTest,
    ::testing::Values(
        Between{"a save of the class killed before its rename",
                "printf torn >MATH/.mkt+ALG1.GP1+Zz9Yy8", "MATH/.mkt+ALG1.GP1+Zz9Yy8", "A-1"},
        Between{"a killed save of a class nobody holds", "printf torn >MATH/.mkt+C100.GP1+Qq1Ww2",
                "MATH/.mkt+C100.GP1+Qq1Ww2", "A-1"},
        Between{"the ColumnFile saved again in small letters", "mv MATH/ALG1.CF1 MATH/alg1.cf1", "",
                "A-1"},
        Between{"one in small letters, then another case in its place",
                "mv MATH/ALG1.CF1 MATH/Alg1.Cf1 && mv MATH/Alg1.Cf1 MATH/alg1.cf1", "", "A-1"},
        Between{"the side file removed, then another written in small letters",
                "sed s/A-1/B-2/ MATH/ALG1.ID1 >MATH/alg1.id1 && rm MATH/ALG1.ID1", "", "B-2"},
        Between{"the subject folder replaced by a copy holding a killed save's file",
                "cp -r MATH MATH.new && printf torn >MATH.new/.mkt+ALG1.CF1+Pp0Oo9 && "
                "mv MATH MATH.old && mv MATH.new MATH",
                "MATH/.mkt+ALG1.CF1+Pp0Oo9", "A-1"}),
    [](const ::testing::TestParamInfo<Between>& step) {
      std::string name;
      for (const char* c = step.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
      }
      return name;
    });

// More names made than the watch's queue holds: the events are lost, and
// the load after them lists the folder again rather than trust the names kept.
TEST(FolderListing, EventsLostListTheFolderAgain) {
  std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
  long queued = 0;
  if (!(limit >> queued) || queued > 100000) GTEST_SKIP() << "the watch's queue is too long";
  TempFolder start;
  const std::string classPath = start / "MATH/ALG1.GP1";
  ASSERT_NO_FATAL_FAILURE(SaveAndLoadAdams(start.Path(), classPath));
  Gradebook loaded;
  for (long n = 0; n <= queued; ++n) {
    const int fd =
        ::open((start / ("MATH/X" + std::to_string(n))).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  // Made after the queue ran over: no event tells of it.
  Elsewhere(start.Path(),
            "printf torn >MATH/.mkt+ALG1.GP1+Zz9Yy8 && mv MATH/ALG1.CF1 MATH/alg1.cf1");
  ASSERT_EQ(Load(classPath, loaded).code, 0);
  EXPECT_FALSE(Exists(start / "MATH/.mkt+ALG1.GP1+Zz9Yy8"));
}

// A child forked from the program shares its watch's queue: what the child
// looks up must not take the events the program's kept listing follows.
TEST(FolderListing, AForkedChildTakesNoEventOfTheProgram) {
  TempFolder start;
  const std::string classPath = start / "MATH/ALG1.GP1";
  ASSERT_NO_FATAL_FAILURE(SaveAndLoadAdams(start.Path(), classPath));
  Gradebook loaded;
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open((start / "MATH/.mkt+ALG1.GP1+Zz9Yy8").c_str(), O_CREAT | O_WRONLY, 0600);
    Folder folder;
    FolderNames names;
    const bool listed = fd >= 0 && folder.OpenPath(start / "MATH") == 0 &&
                        NamesOfFolder(folder, names) == 0 && names.Has(".mkt+ALG1.GP1+Zz9Yy8");
    ::_exit(listed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Load(classPath, loaded).code, 0);
  EXPECT_FALSE(Exists(start / "MATH/.mkt+ALG1.GP1+Zz9Yy8"));
}

// The kept names: made and gone one at a time as the events tell, in byte
// order, found ignoring letter case as a fresh listing finds them.
TEST(FolderListing, NamesFollowEachChange) {
  TempFolder start;
  Elsewhere(start.Path(), "touch b.GP1 A.GP1 .mkt+b.GP1+aaaaaa");
  Folder folder;
  ASSERT_EQ(folder.OpenPath(start.Path()), 0);
  FolderNames names;
  ASSERT_EQ(names.ListFrom(folder), 0);
  EXPECT_EQ(names.Count(), 3u);
  EXPECT_EQ(names.FindIgnoringCase("B.gp1"), "b.GP1");
  names.Add("a.gp1");
  names.Add("A.GP1");  // already there
  EXPECT_EQ(names.Count(), 4u);
  EXPECT_EQ(names.FindIgnoringCase("a.GP1"), "A.GP1");  // the first in byte order
  EXPECT_EQ(names.FindIgnoringCase("a.gp1"), "a.gp1");  // as written, when there
  for (int round = 0; round < 200; ++round) {           // a save's staged files, come and gone
    const std::string staged = ".mkt+A.GP1+" + std::to_string(100000 + round);
    names.Add(staged);
    EXPECT_TRUE(names.Has(staged));
    names.Remove(staged);
  }
  names.Remove("A.GP1");
  names.Remove("A.GP1");  // already gone
  EXPECT_EQ(names.FindIgnoringCase("A.gp1"), "a.gp1");
  EXPECT_EQ(names.Beginning(".mkt+"), std::vector<std::string>{".mkt+b.GP1+aaaaaa"});
  EXPECT_EQ(names.FindIgnoringCase("c.GP1"), "");
  EXPECT_EQ(names.Count(), 3u);
}

}  // namespace
}  // namespace mkt
