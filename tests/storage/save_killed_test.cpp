// Saves killed at random moments: a child process runs Save, or Save As over
// the class or to a new class, and is sent SIGKILL after a random delay; then
// the class is loaded as a teacher would. The four files must then be the
// class and backups of before the save or those of after it, never a mix,
// and the load must give that whole class. The figures are printed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/program.h"
#include "exchange/class_exchange.h"
#include "exchange/grades_csv.h"
#include "fileaccess/file_lock.h"
#include "filing/load_save.h"
#include "platform/headless_console.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "support/book_edit.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// 40 students and all 48 columns filled; the seed makes different classes.
Gradebook FullClass(int seed) {
  Gradebook book;
  for (int r = 1; r <= kRows; ++r) {
    book.SetLastName(r, "Last" + std::to_string(r * seed));
    book.SetFirstName(r, "First" + std::to_string(r + seed));
  }
  for (int n = 1; n <= kGradeNumbers; ++n) {
    EditColumn(book, n, [&](GradeColumn& column) { column.weight = 1; });
    EditColumn(book, n, [&](GradeColumn& column) {
      column.description = "Test " + std::to_string(n + seed);
    });
    EditColumn(book, n, [&](GradeColumn& column) { column.scoreType = kPercentageCorrect; });
  }
  for (int p = 1; p <= kPages; ++p) {
    book.SetPageFlag(p, 1);
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        book.SetGrade(p, r, c, std::to_string(40 + (r * 7 + c * seed + p) % 61));
      }
    }
  }
  return book;
}

enum class Way { kSave, kSaveAsOver, kSaveAsNew };

// The four files of the class: ClassFile, ColumnFile and their backups ("-"
// for a missing file).
struct Files {
  std::string gp, cf, bk, cb;
  bool operator==(const Files&) const = default;
};

class SaveKilledTest : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const { return start / ("MATH/" + name); }
  static std::string Content(const std::string& path) {
    return Exists(path) ? ReadBytes(path) : std::string("-");
  }
  Files OnDisk() const {
    return {Content(At("ALG1.GP1")), Content(At("ALG1.CF1")), Content(At("ALG1.BK1")),
            Content(At("ALG1.CB1"))};
  }
  void Put(const std::string& name, const std::string& bytes) const {
    if (bytes == "-") {
      std::filesystem::remove(At(name));
    } else {
      WriteBytes(At(name), bytes);
    }
  }
  void Prepare(const Files& files) const {
    std::filesystem::create_directories(start / "MATH");
    Put("ALG1.GP1", files.gp);
    Put("ALG1.CF1", files.cf);
    Put("ALG1.BK1", files.bk);
    Put("ALG1.CB1", files.cb);
  }

  // Saves the new class in a child the way named; kills it after the delay
  // (none when negative). Returns how long it ran.
  std::chrono::microseconds SaveInChild(Way way, int killAfterMicroseconds) const {
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      HeadlessConsole console;
      Program program(console);
      program.settings.startFolder = start.Path();
      program.settings.printerDevice = "LPT1:BIN";
      program.openClass.book = newBook;
      program.openClass.notSaved = true;
      bool saved = false;
      try {
        if (way == Way::kSave) {
          saved = Save(program.openClass, program.screen, program.settings, At("ALG1.GP1"));
        } else {
          console.Type(way == Way::kSaveAsOver ? "MATH\r1\rALG1\ry\r" : "MATH\r1\rALG1\r");
          saved = SaveAs(program.openClass, program.screen, program.settings);
        }
      } catch (...) {
      }
      ::_exit(saved ? 0 : 2);
    }
    if (killAfterMicroseconds >= 0) {
      ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (killAfterMicroseconds < 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an unkilled save failed";
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 begin);
  }

  // Load File as the teacher does it; true when a class was loaded into book.
  bool Load(Gradebook& book) const {
    HeadlessConsole console;
    Program program(console);
    program.settings.startFolder = start.Path();
    console.Type("MATH\r1\rALG1\r ");  // the space answers a "does not exist" box
    LoadFile(program.openClass, program.screen, program.settings);
    book = program.openClass.book;
    return !program.openClass.currentFileName.empty();
  }

  bool LeftoversOnDisk() const {
    for (const auto& entry : std::filesystem::directory_iterator(start / "MATH")) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.' && name != ".mkt+lock+ALG1.GP1") return true;
    }
    return false;
  }

  TempFolder start;
  const Gradebook olderBook = FullClass(1);
  const Gradebook oldBook = FullClass(2);
  const Gradebook newBook = FullClass(3);
};

TEST_F(SaveKilledTest, NoKillLeavesAMixedPairOrLosesTheClass) {
  const Files old{ClassFileText(oldBook), ColumnFileText(oldBook, "LPT1:BIN"),
                  ClassFileText(olderBook), ColumnFileText(olderBook, "LPT1:BIN")};
  const Files saved{ClassFileText(newBook), ColumnFileText(newBook, "LPT1:BIN"), old.gp, old.cf};
  const Files none{"-", "-", "-", "-"};
  const Files firstSave{saved.gp, saved.cf, "-", "-"};

  struct Campaign {
    const char* name;
    Way way;
    const Files& before;
    const Files& after;
    int kills;
  };
  const Campaign campaigns[] = {
      {"Save", Way::kSave, old, saved, 110},
      {"Save As over the class", Way::kSaveAsOver, old, saved, 110},
      {"Save As to a new class", Way::kSaveAsNew, none, firstSave, 110},
  };
  std::mt19937 random(20261221);
  int totalKills = 0, totalMixed = 0, totalLost = 0;
  for (const Campaign& c : campaigns) {
    SCOPED_TRACE(c.name);
    // A whole save, timed, so the kills fall before, during and after it.
    Prepare(c.before);
    const auto full = SaveInChild(c.way, -1);
    ASSERT_EQ(OnDisk(), c.after);
    std::uniform_int_distribution<int> delay(0, static_cast<int>(full.count() * 5 / 4) + 100);

    int sawBefore = 0, sawAfter = 0, mixed = 0, lost = 0, leftovers = 0;
    int finished = 0, stagedLeft = 0;  // kills that left a journal, or any file of the save
    for (int i = 0; i < c.kills; ++i) {
      Prepare(c.before);
      SaveInChild(c.way, delay(random));
      finished += Exists(At(".mkt+save+ALG1.GP1"));
      stagedLeft += LeftoversOnDisk();
      Gradebook loaded;
      const bool wasLoaded = Load(loaded);
      const Files now = OnDisk();
      leftovers += LeftoversOnDisk();
      if (now == c.before) {
        ++sawBefore;
        if (c.before.gp != "-" && (!wasLoaded || LastNames(loaded) != LastNames(oldBook) ||
                                   GradeCells(loaded) != GradeCells(oldBook))) {
          ++lost;
        }
      } else if (now == c.after) {
        ++sawAfter;
        if (!wasLoaded || LastNames(loaded) != LastNames(newBook) ||
            GradeCells(loaded) != GradeCells(newBook)) {
          ++lost;
        }
      } else {
        ++mixed;
        if (now.gp == "-" || now.cf == "-") ++lost;
      }
    }
    std::printf(
        "[ kills    ] %-22s %d kills: %d left files of the save, %d a journal (finished by the "
        "load); loaded %d before, %d after; %d mixed, %d lost, %d leftovers (a save: %lld us)\n",
        c.name, c.kills, stagedLeft, finished, sawBefore, sawAfter, mixed, lost, leftovers,
        static_cast<long long>(full.count()));
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(leftovers, 0);
    // The delays must have reached both sides of the save.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
    totalKills += c.kills;
    totalMixed += mixed;
    totalLost += lost;
  }
  std::printf("[ kills    ] total %d kills, %d mixed pairs, %d lost classes\n", totalKills,
              totalMixed, totalLost);
  EXPECT_GE(totalKills, 300);
}

}  // namespace
}  // namespace mkt

namespace mkt {
namespace {

// Export reads a class as Load File does, journal first: after a save killed
// between its renames (the ClassFile replaced, the ColumnFile not yet) it
// gives the class Load gives, never the new roster with the old column
// settings. The kill is strace's, at the save's fifth rename (the journal's
// own is the first).
TEST_F(SaveKilledTest, ExportAfterASaveKilledBetweenItsRenamesIsTheClassLoadGives) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
  const Files old{ClassFileText(oldBook), ColumnFileText(oldBook, "LPT1:BIN"),
                  ClassFileText(olderBook), ColumnFileText(olderBook, "LPT1:BIN")};
  Prepare(old);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    char byte = 0;
    ::close(go[1]);
    if (::read(go[0], &byte, 1) != 1) ::_exit(3);
    HeadlessConsole console;
    Program program(console);
    program.settings.startFolder = start.Path();
    program.settings.printerDevice = "LPT1:BIN";
    program.openClass.book = newBook;
    program.openClass.notSaved = true;
    bool saved = false;
    try {
      saved = Save(program.openClass, program.screen, program.settings, At("ALG1.GP1"));
    } catch (...) {
    }
    ::_exit(saved ? 0 : 2);
  }
  ::close(go[0]);
  const std::string pid = std::to_string(child);
  const pid_t tracer = ::fork();
  if (tracer == 0) {
    ::execl("/usr/bin/strace", "strace", "-qq", "-o", "/dev/null", "-e",
            "trace=rename,renameat,renameat2", "-e",
            "inject=rename,renameat,renameat2:signal=KILL:when=5", "-p", pid.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The save starts once strace is attached to it.
  const auto attached = [&] {
    FILE* status = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    if (status == nullptr) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "TracerPid:", 10) == 0) traced = std::atoi(line + 10) != 0;
    }
    std::fclose(status);
    return traced;
  };
  for (int i = 0; i < 1000 && !attached(); ++i) ::usleep(5000);
  ASSERT_TRUE(attached());
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ::waitpid(tracer, nullptr, 0);
  // Killed between the renames: the new ClassFile beside the old ColumnFile.
  ASSERT_TRUE(Exists(At(".mkt+save+ALG1.GP1")));
  ASSERT_TRUE(ReadBytes(At("ALG1.GP1")) == ClassFileText(newBook));
  ASSERT_TRUE(ReadBytes(At("ALG1.CF1")) == old.cf);

  // The same files, once for the export and once for Load.
  const std::filesystem::path copy = start / "copy";
  std::filesystem::create_directories(copy);
  std::filesystem::copy(start / "MATH", copy / "MATH", std::filesystem::copy_options::recursive);
  std::string csv;
  std::string problem;
  ASSERT_TRUE(ExportClassCsv(copy.string(), {"MATH", "1", "ALG1"}, csv, problem)) << problem;
  Gradebook loaded;
  ASSERT_TRUE(Load(loaded));
  EXPECT_TRUE(csv == GradesCsv(loaded));
  EXPECT_TRUE(ClassFileText(loaded) == ClassFileText(newBook));
  EXPECT_TRUE(ColumnFileText(loaded, "LPT1:BIN") == ColumnFileText(newBook, "LPT1:BIN"));
}

}  // namespace
}  // namespace mkt

namespace mkt {
namespace {

// Runs the work in a child that strace kills at the system call the
// injection names (strace's "-e inject=" form); true when that kill ended it.
bool KilledUnderStrace(const std::function<void()>& work, const char* trace, const char* inject) {
  int go[2];
  if (::pipe(go) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    char byte = 0;
    ::close(go[1]);
    if (::read(go[0], &byte, 1) != 1) ::_exit(3);
    try {
      work();
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(go[0]);
  const std::string pid = std::to_string(child);
  const std::string traced = std::string("trace=") + trace;
  const std::string injected = std::string("inject=") + inject;
  const pid_t tracer = ::fork();
  if (tracer == 0) {
    ::execl("/usr/bin/strace", "strace", "-qq", "-o", "/dev/null", "-e", traced.c_str(), "-e",
            injected.c_str(), "-p", pid.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto attached = [&] {
    FILE* status = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    if (status == nullptr) return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "TracerPid:", 10) == 0) found = std::atoi(line + 10) != 0;
    }
    std::fclose(status);
    return found;
  };
  for (int i = 0; i < 1000 && !attached(); ++i) ::usleep(5000);
  const bool started = attached() && ::write(go[1], "x", 1) == 1;
  ::close(go[1]);
  if (!started) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::waitpid(tracer, nullptr, 0);
  return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A first Save As of ALG4 killed at its first rename after the journal, then
// those of ALG3 and ALG2 killed at their second flush (the ColumnFile's
// staged copy). The next save of ALG1, another class of the subject, clears
// what ALG2's left; ALG3's stay while another program holds ALG3, and ALG4's
// journal and the files it names stay for ALG4's own load to finish.
TEST_F(SaveKilledTest, StagedFilesOfAKilledFirstSaveAsGoAtTheNextSaveOfTheSubject) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
  Prepare({ClassFileText(oldBook), ColumnFileText(oldBook, "LPT1:BIN"), "-", "-"});
  const auto saveAs = [this](const std::string& className) {
    return [this, className] {
      HeadlessConsole console;
      Program program(console);
      program.settings.startFolder = start.Path();
      program.settings.printerDevice = "LPT1:BIN";
      program.openClass.book = newBook;
      program.openClass.notSaved = true;
      console.Type("MATH\r1\r" + className + "\r");
      (void)SaveAs(program.openClass, program.screen, program.settings);
    };
  };
  // The hidden files of a class: its staged files and its journal.
  const auto hidden = [this](const std::string& className) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(start / "MATH")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".mkt+" + className + ".") ||
          name.starts_with(".mkt+save+" + className + ".")) {
        names.push_back(name);
      }
    }
    return names.size();
  };
  ASSERT_TRUE(KilledUnderStrace(saveAs("ALG4"), "rename,renameat,renameat2",
                                "rename,renameat,renameat2:signal=KILL:when=2"));
  ASSERT_TRUE(KilledUnderStrace(saveAs("ALG3"), "fsync", "fsync:signal=KILL:when=2"));
  ASSERT_EQ(hidden("ALG4"), 3u);  // the journal and the two files it names
  ASSERT_EQ(hidden("ALG3"), 2u);  // .mkt+ALG3.GP1+... and .mkt+ALG3.CF1+...

  // Another program holds ALG3 from now on.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    FileLock lock;
    char byte = TryLockFile(ClassLockPath(At("ALG3.GP1")), lock) == kLockTaken ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) < 0) ::_exit(3);
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');

  ASSERT_TRUE(KilledUnderStrace(saveAs("ALG2"), "fsync", "fsync:signal=KILL:when=2"));
  ASSERT_EQ(hidden("ALG2"), 2u);
  ASSERT_FALSE(Exists(At("ALG2.GP1")));
  EXPECT_EQ(hidden("ALG3"), 2u);
  EXPECT_EQ(hidden("ALG4"), 3u);

  {
    HeadlessConsole console;
    Program program(console);
    program.settings.startFolder = start.Path();
    program.openClass.book = oldBook;
    ASSERT_TRUE(Save(program.openClass, program.screen, program.settings, At("ALG1.GP1")));
  }
  EXPECT_EQ(hidden("ALG2"), 0u);
  EXPECT_EQ(hidden("ALG3"), 2u);
  EXPECT_EQ(hidden("ALG4"), 3u);
  // Only names a save stages are touched.
  EXPECT_TRUE(Exists(At(".mkt+lock+ALG2.GP1")));
  EXPECT_TRUE(Exists(At("ALG1.GP1")) && Exists(At("ALG1.CF1")) && Exists(At("ALG1.BK1")));

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  ::waitpid(holder, nullptr, 0);
  // ALG4's own load finishes its save; with ALG3 free, its files go too.
  HeadlessConsole console;
  Program program(console);
  program.settings.startFolder = start.Path();
  console.Type("MATH\r1\rALG4\r");
  LoadFile(program.openClass, program.screen, program.settings);
  EXPECT_TRUE(ClassFileText(program.openClass.book) == ClassFileText(newBook));
  EXPECT_EQ(hidden("ALG4"), 0u);
  EXPECT_EQ(hidden("ALG3"), 0u);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
}  // namespace mkt
