// A save killed at any moment: a child process saves a full class over an
// older one and is sent SIGKILL after a random delay, many times. Each of the
// two files on disk must then be exactly its old or exactly its new text, and
// reading them must give a whole class.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "files/class_files.h"
#include "files/class_format.h"
#include "platform/headless_console.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// 40 students and all 48 columns filled; the seed makes two different classes.
Gradebook FullClass(int seed) {
  Gradebook book;
  for (int r = 1; r <= kRows; ++r) {
    book.roster.lastName[r] = "Last" + std::to_string(r * seed);
    book.roster.firstName[r] = "First" + std::to_string(r + seed);
  }
  for (int n = 1; n <= kGradeNumbers; ++n) {
    book.gradeColumn[n].weight = 1;
    book.gradeColumn[n].description = "Test " + std::to_string(n + seed);
    book.gradeColumn[n].scoreType = kPercentageCorrect;
  }
  for (int p = 1; p <= kPages; ++p) {
    book.pageFlag[p] = 1;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        book.gradeCell[p][r][c] = std::to_string(40 + (r * 7 + c * seed + p) % 61);
      }
    }
  }
  return book;
}

// Saves the class in a child process and returns how long the save took.
std::chrono::microseconds SaveInChild(const Gradebook& book, const std::string& path,
                                      int killAfterMicroseconds) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    HeadlessConsole console;
    Program program(console);
    program.settings.printerDevice = "LPT1:BIN";
    program.book = book;
    try {
      WriteClassFiles(program, path, '1');
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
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
                                                               start);
}

TEST(SaveKilledTest, EachFileIsAlwaysWholeOldOrWholeNew) {
  TempFolder folder;
  const std::string classPath = folder / "MATH.GP1";
  const std::string columnPath = ColumnFileName(classPath, '1');
  const Gradebook oldBook = FullClass(1);
  const Gradebook newBook = FullClass(2);
  const std::string oldClass = ClassFileText(oldBook);
  const std::string newClass = ClassFileText(newBook);
  const std::string oldColumn = ColumnFileText(oldBook, "LPT1:BIN");
  const std::string newColumn = ColumnFileText(newBook, "LPT1:BIN");
  ASSERT_NE(oldClass, newClass);
  ASSERT_NE(oldColumn, newColumn);

  // A whole save, timed, so the kills fall before, during and after it.
  WriteBytes(classPath, oldClass);
  WriteBytes(columnPath, oldColumn);
  const auto full = SaveInChild(newBook, classPath, -1);
  ASSERT_EQ(ReadBytes(classPath), newClass);
  ASSERT_EQ(ReadBytes(columnPath), newColumn);
  const int span = static_cast<int>(full.count() * 5 / 4) + 100;

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay(0, span);
  int sawOld = 0;
  int sawNew = 0;
  for (int i = 0; i < 150; ++i) {
    WriteBytes(classPath, oldClass);
    WriteBytes(columnPath, oldColumn);
    SaveInChild(newBook, classPath, delay(random));
    const std::string classBytes = ReadBytes(classPath);
    const std::string columnBytes = ReadBytes(columnPath);
    ASSERT_TRUE(classBytes == oldClass || classBytes == newClass)
        << "kill " << i << ": ClassFile of " << classBytes.size() << " bytes is neither";
    ASSERT_TRUE(columnBytes == oldColumn || columnBytes == newColumn)
        << "kill " << i << ": ColumnFile of " << columnBytes.size() << " bytes is neither";
    (classBytes == newClass ? sawNew : sawOld)++;

    Gradebook loaded;
    std::string device;
    const ClassReadResult result = ReadClassFiles(loaded, device, columnBytes, classBytes);
    EXPECT_FALSE(result.readPastEnd) << "kill " << i;
    EXPECT_EQ(result.layout, ClassLayout::kCurrent) << "kill " << i;
    const Gradebook& expected = classBytes == newClass ? newBook : oldBook;
    EXPECT_EQ(loaded.gradeCell, expected.gradeCell) << "kill " << i;
    EXPECT_EQ(loaded.roster.lastName, expected.roster.lastName) << "kill " << i;
  }
  // The delays must have reached both sides of the save.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);

  // The next whole save clears away what the killed ones left behind.
  SaveInChild(newBook, classPath, -1);
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace
}  // namespace mkt
