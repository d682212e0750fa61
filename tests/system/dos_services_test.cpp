/*
 * Checks the file size lookup and the current drive and folder against a real file system. The
 * size test builds one folder with a case for each kind of name, and the folder test moves the
 * process to the root and back.
 */
#include "system/dos_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(FileSizeOf, ZeroMeansNoUsableFile) {
  TempFolder folder;
  WriteBytes(folder / "MATH.GP1", "12345");
  WriteBytes(folder / "EMPTY.GP1", "");
  WriteBytes(folder / ".HIDDEN.GP1", "12345");
  std::filesystem::create_directory(folder / "ENGLISH");
  // The link's target has 5 bytes, so following it would give 5, not 0.
  std::filesystem::create_symlink(folder / "MATH.GP1", folder / "LINK.GP1");  // never a class
  struct Case {
    std::string name;
    std::int64_t size;
  };
  // The lower-case name finds MATH.GP1, so case is ignored.
  const Case cases[] = {
      {"MATH.GP1", 5},    {"math.gp1", 5}, {"MISSING.GP1", 0},     {"EMPTY.GP1", 0},
      {".HIDDEN.GP1", 0}, {"ENGLISH", 0},  {"NOSUCH/MATH.GP1", 0}, {"LINK.GP1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSizeOf(folder / c.name), c.size) << c.name;
}

TEST(CurrentDriveAndFolder, NoDriveAndTheAbsoluteCurrentFolder) {
  // Starts with a drive set to show that the call clears it.
  std::string drive = "C:";
  std::string folder;
  CurrentDriveAndFolder(drive, folder);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(folder, std::filesystem::current_path().string());

  // The root is "/".
  const std::filesystem::path back = std::filesystem::current_path();
  // This changes the folder of the whole test process, so it is restored before the result is
  // checked.
  ASSERT_EQ(::chdir("/"), 0);
  CurrentDriveAndFolder(drive, folder);
  std::filesystem::current_path(back);
  EXPECT_EQ(folder, "/");
}

}  // namespace
}  // namespace mkt
