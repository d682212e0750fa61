// The recovery copy holds the teacher's names and grades: its folders are the
// user's alone whatever the umask, a folder or slot file someone else put in
// place is never written into, and when no copy can be kept (a refused
// folder, a full or read-only disk) the teacher is told once on the status
// line, and told again when it can be kept once more.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fileaccess/folder.h"
#include "filing/class_recovery.h"
#include "platform/folder_watch.h"
#include "recovery/recovery_writer.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

class RecoveryPrivacyTest : public testing::ProgramTest {
 protected:
  void Begin(const std::string& start) {
    UseColor();
    ASSERT_EQ(HoldStartFolder(start), 0);
    program.settings.startFolder = start;
    program.openClass.currentFileName = start + "/MATH/ALG1.GP1";
    KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  }
  void SetUp() override { Begin(folder.Path()); }
  // A change typed and the console's wait that follows it, which hands out
  // what the folders' watch heard meanwhile.
  void Change(const std::string& name) {
    HandOutFolderEvents();
    program.openClass.book.SetLastName(1, name);
    program.openClass.notSaved = true;
    static_cast<void>(
        KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
    static_cast<void>(
        KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, true));
  }
  // The status line's text, without the blanks after it.
  std::string Status() const {
    std::string text = console.Text(25, 2, 39);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> Slots() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder / ".marktally/recovery", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.back() >= '0' && name.back() <= '2') names.push_back(name);
    }
    return names;
  }

  testing::TempFolder folder;
};

TEST_F(RecoveryPrivacyTest, FoldersSlotsAndLocksAreTheUsersAloneWhateverTheUmask) {
  const mode_t old = ::umask(0);
  Change("Adams");
  ::umask(old);
  EXPECT_EQ(ModeOf(folder / ".marktally"), 0700u);
  EXPECT_EQ(ModeOf(folder / ".marktally/recovery"), 0700u);
  ASSERT_EQ(Slots().size(), 3u);
  for (const std::string& slot : Slots()) {
    EXPECT_EQ(ModeOf(folder / (".marktally/recovery/" + slot)), 0600u) << slot;
    const std::string lock = slot.substr(0, slot.size() - 2) + ".lock";
    EXPECT_EQ(ModeOf(folder / (".marktally/recovery/" + lock)), 0600u) << lock;
  }
  EXPECT_EQ(program.openClass.recovery.Failure(), 0);
}

// Each folder someone else could have put in place is refused, nothing is
// written through it, the teacher is told; once it is gone, the copy is
// kept again and the teacher is told that too.
TEST_F(RecoveryPrivacyTest, AFolderNotPrivateIsRefusedAndTheTeacherTold) {
  testing::TempFolder elsewhere;
  struct Case {
    const char* what;
    std::function<void()> make;
    bool needsRoot;
  } cases[] = {
      {"open to all",
       [&] {
         fs::create_directory(folder / ".marktally"),
             ::chmod((folder / ".marktally").c_str(), 0777);
       },
       false},
      {"a link", [&] { fs::create_directory_symlink(elsewhere.Path(), folder / ".marktally"); },
       false},
      {"open to the group",
       [&] {
         fs::create_directories(folder / ".marktally/recovery");
         ::chmod((folder / ".marktally").c_str(), 0700);
         ::chmod((folder / ".marktally/recovery").c_str(), 0750);
       },
       false},
      {"another user's",
       [&] {
         fs::create_directories(folder / ".marktally/recovery");
         ::chmod((folder / ".marktally").c_str(), 0700);
         ::chmod((folder / ".marktally/recovery").c_str(), 0700);
         ASSERT_EQ(::chown((folder / ".marktally/recovery").c_str(), 4321, 4321), 0);
       },
       true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;
    DropRecoveryCopy(program.openClass, program.settings);
    fs::remove_all(folder / ".marktally");
    c.make();
    Change("Adams" + std::to_string(++round));
    EXPECT_EQ(Status(), "No recovery copy: folder refused");
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    // Told once: the next change says nothing new.
    ShowStatus(console, "File: ALG1");
    Change("Baker" + std::to_string(round));
    EXPECT_EQ(Status().substr(0, 10), "File: ALG1");
    fs::remove_all(folder / ".marktally");
    Change("Clark" + std::to_string(round));
    EXPECT_EQ(Status(), "Recovery copy kept again");
    EXPECT_EQ(Slots().size(), 3u);
  }
}

TEST_F(RecoveryPrivacyTest, CopiesInAFolderOthersCanWriteToAreNotOffered) {
  Change("Adams");
  program.openClass.recovery.LetGo();  // as when the program is killed: the copy stays
  ASSERT_EQ(RecoveryKeys(folder.Path()).size(), 1u);
  for (const char* open : {".marktally", ".marktally/recovery"}) {
    ASSERT_EQ(::chmod((folder / open).c_str(), 0777), 0);
    EXPECT_TRUE(RecoveryKeys(folder.Path()).empty()) << open;
    ASSERT_EQ(::chmod((folder / open).c_str(), 0700), 0);
  }
  EXPECT_EQ(RecoveryKeys(folder.Path()).size(), 1u);
}

TEST_F(RecoveryPrivacyTest, ASlotFileOfAnotherUserIsNeverWrittenInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  Change("Adams");
  const std::vector<std::string> slots = Slots();
  ASSERT_EQ(slots.size(), 3u);
  DropRecoveryCopy(program.openClass, program.settings);
  for (const std::string& slot : slots) {
    const std::string path = folder / (".marktally/recovery/" + slot);
    std::ofstream(path) << "his";
    ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  }
  // The next copy takes names of its own: the other user's files are not opened.
  Change("Baker");
  for (const std::string& slot : slots) {
    EXPECT_EQ(testing::ReadBytes(folder / (".marktally/recovery/" + slot)), "his") << slot;
  }
  // A slot of the user's that grants others reading is refused as well.
  const std::string path = folder / (".marktally/recovery/" + slots[0]);
  ASSERT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
  Change("Clark");
  EXPECT_EQ(testing::ReadBytes(path), "his");
}

// Each told by the folders' watch.
TEST_F(RecoveryPrivacyTest, ARecoveryFolderRemovedWhileRunningIsMadeAgain) {
  Change("Adams");
  ASSERT_EQ(Slots().size(), 3u);
  fs::remove_all(folder / ".marktally");
  Change("Baker");
  EXPECT_EQ(Slots().size(), 3u);
  EXPECT_EQ(program.openClass.recovery.Failure(), 0);
  // Replaced by another folder of the same name: the new one is used.
  fs::rename(folder / ".marktally", folder / "old");
  fs::create_directory(folder / ".marktally");
  ::chmod((folder / ".marktally").c_str(), 0700);
  Change("Clark");
  EXPECT_EQ(Slots().size(), 3u);
  // The recovery folder alone replaced in the program's folder: the same.
  fs::rename(folder / ".marktally/recovery", folder / ".marktally/old");
  fs::create_directory(folder / ".marktally/recovery");
  ::chmod((folder / ".marktally/recovery").c_str(), 0700);
  Change("Davis");
  EXPECT_EQ(Slots().size(), 3u);
}

// A start folder on a small file system of its own, filled up and made
// read-only for real.
class RecoveryDiskTest : public RecoveryPrivacyTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
    mounted_ = folder / "disk";
    fs::create_directory(mounted_);
    if (::mount("tmpfs", mounted_.c_str(), "tmpfs", 0, "size=512k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs";
    }
    Begin(mounted_);
  }
  void TearDown() override {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
  }
  void Fill() {
    std::ofstream filler(mounted_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  std::string mounted_;
};

TEST_F(RecoveryDiskTest, AFullDiskIsToldOnceAndTheCopyComesBack) {
  Fill();
  Change("Adams");
  EXPECT_EQ(Status(), "No recovery copy: the disk is full");
  fs::remove(mounted_ + "/filler");
  Change("Baker");
  EXPECT_EQ(Status(), "Recovery copy kept again");
  EXPECT_EQ(program.openClass.recovery.Failure(), 0);
}

// After a flush the changes go into pages of the slot mapped and given
// their room on the disk then, so a disk filled meanwhile takes none of them
// (nor ends the program, as a store into a page with no room would).
TEST_F(RecoveryDiskTest, ChangesAfterTheDiskFillsGoIntoTheRoomMadeReady) {
  Change("Adams");  // the whole copy, flushed
  Fill();
  // Records enough to reach the pages after the one the copy ended in.
  for (int change = 0; change < 200; ++change) {
    program.openClass.book.SetLastName(1, change % 2 ? "Baker" : "Clark");
    static_cast<void>(
        KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
  }
  program.openClass.book.SetLastName(1, "Davis");
  static_cast<void>(
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
  EXPECT_EQ(program.openClass.recovery.Failure(), 0);
  static_cast<void>(
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, true));
  EXPECT_EQ(program.openClass.recovery.Failure(), 0);
  std::string held;
  for (const auto& entry : fs::directory_iterator(mounted_ + "/.marktally/recovery")) {
    held += testing::ReadBytes(entry.path());
  }
  EXPECT_NE(held.find("Davis"), std::string::npos);
}

TEST_F(RecoveryDiskTest, AReadOnlyDiskIsToldAndTheCopyComesBack) {
  ASSERT_EQ(::mount(nullptr, mounted_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=512k"), 0);
  Change("Adams");
  EXPECT_EQ(Status(), "No recovery copy: cannot write");
  ASSERT_EQ(::mount(nullptr, mounted_.c_str(), nullptr, MS_REMOUNT, "size=512k"), 0);
  Change("Baker");
  EXPECT_EQ(Status(), "Recovery copy kept again");
}

}  // namespace
}  // namespace mkt
