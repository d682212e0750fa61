// A subject folder swapped for a symbolic link and back while the class is
// saved again and again: a second thread exchanges the real folder with a
// link to a folder outside the start folder (renameat2 RENAME_EXCHANGE), as
// another user of a shared computer could. Nothing may be created or
// changed outside the start folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "fileaccess/folder.h"
#include "model/gradebook.h"
#include "storage/class_files.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

TEST(FolderSwap, SavesNeverLeaveTheStartFolder) {
  testing::TempFolder outer;
  const std::string start = outer.Path() + "/start";
  const std::string elsewhere = outer.Path() + "/elsewhere";
  std::filesystem::create_directory(start);
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_directory(start + "/MATH");
  std::filesystem::create_directory_symlink(elsewhere, start + "/EVIL");
  ASSERT_EQ(HoldStartFolder(start), 0);

  Gradebook book;
  book.SetLastName(1, "Smith");
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const int dir = ::open(start.c_str(), O_RDONLY | O_DIRECTORY);
    while (!stop) {
      if (::syscall(SYS_renameat2, dir, "MATH", dir, "EVIL", RENAME_EXCHANGE) == 0) ++swaps;
    }
    ::close(dir);
  });
  int saved = 0;
  for (int i = 0; i < 400; ++i) {
    book.SetFirstName(1, "Bob" + std::to_string(i));
    if (WriteClassFiles(book, "LPT1", start + "/MATH/ALG1.GP1", '1') == 0) ++saved;
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(saved, 0);  // some saves found the real folder
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere))
      << std::filesystem::directory_iterator(elsewhere)->path();
  // The class is where it belongs, whichever name the real folder has now.
  const std::string real = std::filesystem::is_symlink(start + "/MATH") ? "EVIL" : "MATH";
  EXPECT_TRUE(std::filesystem::exists(start + "/" + real + "/ALG1.GP1"));
}

}  // namespace
}  // namespace mkt
