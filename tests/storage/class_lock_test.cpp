#include "storage/class_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "grading/class_maintenance.h"
#include "platform/headless_console.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::TempFolder;

// True when another running program holds the class at classPath (or another
// Program of this process). The class program itself holds is never held by
// another.
bool HeldByAnotherProgram(const FileLock& held, const std::string& classPath) {
  const std::string lockPath = ClassLockPath(classPath);
  if (held.Held() && held.Path() == lockPath) return false;
  return FileLockedByOther(lockPath);
}

TEST(ClassLock, OneProgramPerClassWhateverTheLetterCase) {
  TempFolder folder;
  HeadlessConsole consoleA, consoleB;
  Program a(consoleA), b(consoleB);
  const std::string path = folder / "ALG1.GP1";
  EXPECT_EQ(ClassLockPath(path), folder / ".mkt+lock+ALG1.GP1");

  ClassLock first(a.openClass.classLock, path);
  ASSERT_TRUE(first.Allowed());
  first.Keep();
  EXPECT_FALSE(HeldByAnotherProgram(a.openClass.classLock, path));
  EXPECT_TRUE(HeldByAnotherProgram(b.openClass.classLock, path));
  EXPECT_FALSE(ClassLock(b.openClass.classLock, folder / "alg1.GP1").Allowed());
  EXPECT_TRUE(ClassLock(a.openClass.classLock, path).Allowed());  // the holder may save again

  // Taking another class and keeping it lets the first one go.
  ClassLock other(a.openClass.classLock, folder / "GEOM.GP1");
  ASSERT_TRUE(other.Allowed());
  EXPECT_TRUE(
      HeldByAnotherProgram(b.openClass.classLock, path));  // not yet: the new load may still fail
  other.Keep();
  EXPECT_FALSE(HeldByAnotherProgram(b.openClass.classLock, path));
  EXPECT_TRUE(HeldByAnotherProgram(b.openClass.classLock, folder / "GEOM.GP1"));
  ClassLock now(b.openClass.classLock, path);
  EXPECT_TRUE(now.Allowed());
}

TEST(ClassLock, NewFileLetsTheClassGo) {
  TempFolder folder;
  HeadlessConsole consoleA, consoleB;
  Program a(consoleA), b(consoleB);
  const std::string path = folder / "ALG1.GP1";
  ClassLock lock(a.openClass.classLock, path);
  ASSERT_TRUE(lock.Allowed());
  lock.Keep();
  a.openClass.currentFileName = path;
  ClearEntries(a.openClass, a.view, a.screen);
  EXPECT_FALSE(HeldByAnotherProgram(b.openClass.classLock, path));
}

TEST(ClassLock, NotKeptMeansNotHeld) {
  TempFolder folder;
  HeadlessConsole consoleA, consoleB;
  Program a(consoleA), b(consoleB);
  { ClassLock failedLoad(a.openClass.classLock, folder / "ALG1.GP1"); }
  EXPECT_FALSE(HeldByAnotherProgram(b.openClass.classLock, folder / "ALG1.GP1"));
}

TEST(ClassLock, AKilledHolderLeavesTheClassFree) {
  TempFolder folder;
  const std::string path = folder / "ALG1.GP1";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    HeadlessConsole console;
    Program holder(console);
    ClassLock lock(holder.openClass.classLock, path);
    lock.Keep();
    char byte = holder.openClass.classLock.Held() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  HeadlessConsole console;
  Program other(console);
  EXPECT_TRUE(HeldByAnotherProgram(other.openClass.classLock, path));
  EXPECT_FALSE(ClassLock(other.openClass.classLock, path).Allowed());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(HeldByAnotherProgram(other.openClass.classLock, path));
  EXPECT_TRUE(ClassLock(other.openClass.classLock, path).Allowed());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(ClassLock, OddLockFilesNeitherBlockNorLock) {
  TempFolder folder;
  HeadlessConsole console;
  Program program(console);
  // A FIFO where the lock file belongs: opened without waiting, not used.
  ASSERT_EQ(::mkfifo(ClassLockPath(folder / "FIFO.GP1").c_str(), 0600), 0);
  ClassLock fifo(program.openClass.classLock, folder / "FIFO.GP1");
  EXPECT_TRUE(fifo.Allowed());
  fifo.Keep();
  EXPECT_FALSE(program.openClass.classLock.Held());
  // A read-only folder: no lock file can be made, the class is allowed.
  ASSERT_EQ(::mkdir((folder / "RO").c_str(), 0500), 0);
  EXPECT_TRUE(ClassLock(program.openClass.classLock, folder / "RO/ALG1.GP1").Allowed());
}

}  // namespace
}  // namespace mkt
