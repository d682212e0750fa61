/*
 * Checks the file functions through their numeric results: 0 for success, other numbers for kinds
 * of failure, such as 53 for a missing file and 76 for a missing folder. Most tests act on real
 * files in temporary folders and provoke failures with links, FIFOs, a size limit or a read-only
 * folder. After a failed write they look for the old content still whole and no temporary file
 * beside it. Lookup without regard to case, path checks and the current folder are covered too.
 */
#include "fileaccess/files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "fileaccess/folder.h"
#include "fileaccess/plain_path.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Asks for the effective user, the one file permission checks go by.
bool RunningAsRoot() {
  return ::geteuid() == 0;
}

// The folder mounted read-only over itself, for as long as the object lives:
// a folder even root cannot write into, where permissions do not bind it.
class ReadOnlyMount {
 public:
  // Two calls are needed: Linux does not apply the read-only flag while making a bind mount, so
  // the folder is first bound over itself and then remounted with the flag. A failure does not
  // throw; the two flags record how far it got.
  explicit ReadOnlyMount(const std::string& folder) : folder_(folder) {
    mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    readOnly_ = mounted_ && ::mount(nullptr, folder.c_str(), nullptr,
                                    MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    // Goes by mounted_ and not readOnly_, so a bind whose remount failed is undone too. MNT_DETACH
    // takes the mount out of the tree at once, even while something still uses it.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same folder a second time when it ended.
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool ReadOnly() const { return readOnly_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  bool readOnly_ = false;
};

TEST(FileCodes, ErrnoMapsToTheProgramsCodes) {
  TempFolder folder;
  struct Case {
    int errorNumber;
    FileOperation operation;
    std::string path;
    int code;
  };
  // The code depends on more than the error number. ENOENT gives 53 when only the file is missing
  // but 76 when its folder is, which is why those cases carry a path; EEXIST gives 75 when making
  // a folder and 58 when creating a file.
  const Case cases[] = {
      {ENOENT, FileOperation::kOpenForReading, folder / "MATH.GP1", 53},
      {ENOENT, FileOperation::kOpenForReading, folder / "NOSUCH/MATH.GP1", 76},
      {ENOENT, FileOperation::kCreate, folder / "NOSUCH/MATH.GP1", 76},
      {ENOTDIR, FileOperation::kOpenForReading, folder / "A/B", 76},
      {ENOSPC, FileOperation::kWrite, "", 61},
      {EFBIG, FileOperation::kWrite, "", 61},
      {EACCES, FileOperation::kCreate, "", 70},
      {EROFS, FileOperation::kCreate, "", 70},
      {EIO, FileOperation::kRead, "", 57},
      {EMFILE, FileOperation::kOpenForReading, "", 67},
      {EEXIST, FileOperation::kMakeFolder, "", 75},
      {EDQUOT, FileOperation::kWrite, "", 61},
      {EPERM, FileOperation::kRemove, "", 70},
      {ENFILE, FileOperation::kCreate, "", 67},
      {ENAMETOOLONG, FileOperation::kCreate, "", 64},
      {EINVAL, FileOperation::kRename, "", 64},
      {EILSEQ, FileOperation::kCreate, "", 64},
      {EEXIST, FileOperation::kCreate, "", 58},
      {ENXIO, FileOperation::kOpenForReading, "", 71},
      {ENODEV, FileOperation::kListFolder, "", 71},
      {ENOMEDIUM, FileOperation::kRead, "", 71},
      {EBADF, FileOperation::kClose, "", 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeForErrno(c.errorNumber, c.operation, c.path), c.code)
        << "errno " << c.errorNumber << " path " << c.path;
  }
}

TEST(Files, ReadingReportsMissingFileAndMissingFolderApart) {
  TempFolder folder;
  // Starts with content, to show that a failed read empties the buffer instead of leaving old
  // bytes for the caller.
  std::string bytes = "left over";
  EXPECT_EQ(ReadWholeFile(folder / "MATH.GP1", bytes), 53);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadWholeFile(folder / "ENGLISH/MATH.GP1", bytes), 76);
  EXPECT_EQ(ReadBytesAt(folder / "MATH.GP1", 0, 4, bytes), 53);
}

// The reason shown beside a failure is the one that failure had: the last
// failure's, and only for its own code.
TEST(Files, TheSystemsReasonGoesWithItsFailureOnly) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "MATH");
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(folder / "ALG1.GP1", bytes), 53);
  EXPECT_EQ(SystemReasonFor(53), "no such file or folder");
  EXPECT_EQ(SystemReasonFor(70), "");
  EXPECT_EQ(ReadWholeFile(folder / "MATH", bytes), 75);
  EXPECT_EQ(SystemReasonFor(75), "is a folder");
  // The failure with 75 has replaced the earlier one, so 53 no longer has a reason although it had
  // one above.
  EXPECT_EQ(SystemReasonFor(53), "");
  // No file operation fails here: the mapping itself records the reason, so 70, which had none
  // above, has one afterwards.
  EXPECT_EQ(CodeForErrno(EROFS, FileOperation::kCreate), 70);
  EXPECT_EQ(SystemReasonFor(70), "read-only file system");
  EXPECT_EQ(SystemReasonFor(0), "");
}

TEST(Files, ReadBytesAtStopsAtTheEndWithoutFailing) {
  TempFolder folder;
  WriteBytes(folder / "F", "abcdef");
  std::string bytes;
  // Ten bytes are asked for from offset 4 of six, so only "ef" is left to give.
  EXPECT_EQ(ReadBytesAt(folder / "F", 4, 10, bytes), 0);
  EXPECT_EQ(bytes, "ef");
  // An offset past the end also returns 0, so a caller has to look at the length and not just the
  // code.
  EXPECT_EQ(ReadBytesAt(folder / "F", 40, 2, bytes), 0);
  EXPECT_EQ(bytes, "");
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder / "MATH.GP1";
  // Longer than the new content, so overwriting without cutting the file would leave a visible
  // tail.
  WriteBytes(path, "an older and longer content");
  // The length is passed because the text holds a zero byte, where a string built from the bare
  // literal would end: three letters, NUL, FF, CR and LF make 7.
  const std::string bytes("new\0\xFF\r\n", 7);
  ASSERT_EQ(WriteFileAtomically(path, bytes), 0);
  EXPECT_EQ(ReadBytes(path), bytes);
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(folder.Path(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"MATH.GP1"});
}

TEST(Files, FailedAtomicWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  EXPECT_EQ(WriteFileAtomically(folder / "NOSUCH/MATH.GP1", "x"), 76);
  const std::string path = folder / "MATH.GP1";
  WriteBytes(path, "old");
  {
    // The text below has 21 bytes against a limit of 8. The block confines the limit to this one
    // write, and 61 is also what the table above expects for EFBIG.
    testing::FileSizeLimit limit(8);
    EXPECT_EQ(WriteFileAtomically(path, "more than eight bytes"), 61);
  }
  EXPECT_EQ(ReadBytes(path), "old");
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(folder.Path(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"MATH.GP1"});
}

TEST(Files, AtomicWriteIntoAReadOnlyFolderFails) {
  TempFolder folder;
  const std::string path = folder / "MATH.GP1";
  WriteBytes(path, "old");
  // Without the write permission the folder can still be listed and entered, but no file can be
  // created in it or renamed. Root is not bound by this and needs the mount below.
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Declared after the folder and so destroyed before it: the mount is gone by the time the
  // temporary folder ends.
  std::optional<ReadOnlyMount> mount;
  if (RunningAsRoot()) {
    mount.emplace(folder.Path());
    // Even root may lack the right to mount, as in a container, so this skips the test rather than
    // failing it.
    if (!mount->ReadOnly()) GTEST_SKIP() << "root, and the folder cannot be mounted read-only";
  }
  EXPECT_EQ(WriteFileAtomically(path, "new"), 70);
  EXPECT_EQ(ReadBytes(path), "old");
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(folder.Path(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"MATH.GP1"});
}

TEST(Files, MakeFolderAcceptsAnExistingFolderButNotAFile) {
  TempFolder folder;
  EXPECT_EQ(MakeFolder(folder / "MATH"), 0);
  // Making a folder that is already there succeeds, so callers need not look first.
  EXPECT_EQ(MakeFolder(folder / "MATH"), 0);
  WriteBytes(folder / "TAKEN", "");
  EXPECT_EQ(MakeFolder(folder / "TAKEN"), 75);
  // The parent A does not exist and is not made on the way: one call makes one level.
  EXPECT_EQ(MakeFolder(folder / "A/B"), 76);
}

TEST(Files, OnlyRegularFilesAreReadOrReplacedAndNothingWaits) {
  TempFolder folder;
  WriteBytes(folder / "real", "real bytes");
  // Nothing opens the other end, so a blocking open for reading would hang the test, and a read of
  // /dev/zero through the link below would never reach an end.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  std::filesystem::create_symlink(folder / "real", folder / "link");
  std::filesystem::create_directory(folder / "folder");
  Folder held;
  ASSERT_EQ(LocateFolder(folder.Path(), held), 0);
  for (const char* name : {"fifo", "zero", "link", "folder"}) {
    const std::string path = folder / name;
    // Read without following links, so the comparison after the calls shows that a link is still a
    // link and was not replaced by a regular file.
    const auto type = std::filesystem::symlink_status(path).type();
    std::string bytes = "left over";
    EXPECT_EQ(ReadWholeFile(path, bytes), 75) << name;
    EXPECT_EQ(bytes, "") << name;
    EXPECT_EQ(ReadBytesAt(path, 0, 8, bytes), 75) << name;
    EXPECT_EQ(WriteFileAtomically(path, "new"), 75) << name;
    std::string staged;
    EXPECT_EQ(StageFile(held, name, "new", staged), 75) << name;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << name;
  }
  // The entry named link points here, so changed bytes would mean a write had gone through it.
  EXPECT_EQ(ReadBytes(folder / "real"), "real bytes");
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(folder.Path(), names), 0);
  // The five are real, fifo, zero, link and folder.
  EXPECT_EQ(names.size(), 5u) << "a temporary file was left";
  const FileStatus link = StatusOf(folder / "link");
  EXPECT_TRUE(link.isLink);
  EXPECT_FALSE(link.isFile);
}

TEST(Files, ReadingStopsAtTheBound) {
  TempFolder folder;
  WriteBytes(folder / "big", std::string(kReadBound, 'x'));
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(folder / "big", bytes), 0);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kReadBound));
  // One byte over the bound fails with 62 and an empty buffer, not with the first part of the
  // file, so a cut file cannot pass for a whole one.
  WriteBytes(folder / "big", std::string(kReadBound + 1, 'x'));
  EXPECT_EQ(ReadWholeFile(folder / "big", bytes), 62);
  EXPECT_EQ(bytes, "");
}

TEST(Files, StagedNamesAreTheProgramsOwn) {
  EXPECT_TRUE(IsStagedFileFor(".mkt+ALG1.GP1+a1B2c3", "/s/MATH/ALG1.GP1"));
  // A staged name is .mkt+, the target's file name, a plus sign and six characters. The names here
  // have another form, five characters, another target or seven characters.
  for (const char* name : {".ALG1.GP1.a1B2c3", ".ALG1.GP1.backup", ".mkt+ALG1.GP1+a1B2c",
                           ".mkt+ALG1.CF1+a1B2c3", ".mkt+ALG1.GP1+a1B2c3d"}) {
    EXPECT_FALSE(IsStagedFileFor(name, "/s/MATH/ALG1.GP1")) << name;
  }
}

TEST(PlainPath, EveryPartBelowTheStartFolderMustBeReal) {
  TempFolder folder;
  TempFolder outside;
  std::filesystem::create_directory(folder / "MATH");
  WriteBytes(folder / "MATH/ALG1.GP1", "x");
  std::filesystem::create_directory_symlink(outside.Path(), folder / "ART");
  std::filesystem::create_symlink(folder / "MATH/ALG1.GP1", folder / "MATH/LINK.GP1");
  WriteBytes(folder / "FILE", "x");
  ASSERT_EQ(::mkfifo((folder / "MATH/FIFO.GP1").c_str(), 0600), 0);
  struct Case {
    std::string path;
    // The first part that is not acceptable, or empty if there is none. Parts that do not exist
    // yet pass, as in NEW/NEW.GP1. A linked folder is named itself, not the file below it, and a
    // path with .. or outside the start folder comes back whole.
    std::string odd;
  } cases[] = {
      {folder / "MATH/ALG1.GP1", ""},
      {folder / "MATH/NEW.GP1", ""},
      {folder / "NEW/NEW.GP1", ""},
      {folder / "ART/ALG1.GP1", "ART"},
      {folder / "MATH/LINK.GP1", "LINK.GP1"},
      {folder / "MATH/FIFO.GP1", "FIFO.GP1"},
      {folder / "FILE/ALG1.GP1", "FILE"},
      {folder / "MATH", "MATH"},
      {folder / "MATH/../x", folder / "MATH/../x"},
      {outside / "x", outside / "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstOddPart(folder.Path(), c.path), c.odd) << c.path;
  EXPECT_EQ(FirstOddPart(folder.Path() + "/", folder / "MATH/ALG1.GP1"), "");
}

TEST(Files, NamesAreFoundWithoutRegardToCase) {
  TempFolder folder;
  ASSERT_EQ(MakeFolder(folder / "Math"), 0);
  WriteBytes(folder / "Math/Period3.GP1", "x");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "MATH"), "Math");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "Math"), "Math");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "ENGLISH"), "");
  // Each part is matched within the folder found so far: MATH to Math, then PERIOD3.gp1 to
  // Period3.GP1 inside it.
  EXPECT_EQ(ResolvePathIgnoringCase(folder / "MATH/PERIOD3.gp1"), folder / "Math/Period3.GP1");
  // Parts that do not exist stay as typed, ready to be created.
  EXPECT_EQ(ResolvePathIgnoringCase(folder / "MATH/NEW.GP1"), folder / "Math/NEW.GP1");
  EXPECT_EQ(ResolvePathIgnoringCase(folder / "ART/X.GP1"), folder / "ART/X.GP1");
}

// The root already ends in a slash and gets no second one. An empty folder adds none either, since
// that would turn a relative name into one at the root.
TEST(Files, JoinPath) {
  EXPECT_EQ(JoinPath("/home/t", "@XMKT.CFG"), "/home/t/@XMKT.CFG");
  EXPECT_EQ(JoinPath("/", "MATH"), "/MATH");
  EXPECT_EQ(JoinPath("", "@XMKT.CFG"), "@XMKT.CFG");
}

TEST(FileSizeOf, ZeroMeansNoUsableFile) {
  TempFolder folder;
  WriteBytes(folder / "MATH.GP1", "12345");
  WriteBytes(folder / "EMPTY.GP1", "");
  WriteBytes(folder / ".HIDDEN.GP1", "12345");
  std::filesystem::create_directory(folder / "ENGLISH");
  std::filesystem::create_symlink(folder / "MATH.GP1", folder / "LINK.GP1");  // never a class
  struct Case {
    std::string name;
    std::int64_t size;
  };
  // A missing, empty, hidden or linked file and a folder all give 0, so the size alone does not
  // tell which it was. Lookup ignores case: math.gp1 gives the 5 bytes of MATH.GP1.
  const Case cases[] = {
      {"MATH.GP1", 5},    {"math.gp1", 5}, {"MISSING.GP1", 0},     {"EMPTY.GP1", 0},
      {".HIDDEN.GP1", 0}, {"ENGLISH", 0},  {"NOSUCH/MATH.GP1", 0}, {"LINK.GP1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSizeOf(folder / c.name), c.size) << c.name;
}

TEST(CurrentDriveAndFolder, NoDriveAndTheAbsoluteCurrentFolder) {
  // Given a value beforehand, to show that the call clears it.
  std::string drive = "C:";
  std::string folder;
  CurrentDriveAndFolder(drive, folder);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(folder, std::filesystem::current_path().string());

  // The root is "/".
  const std::filesystem::path back = std::filesystem::current_path();
  ASSERT_EQ(::chdir("/"), 0);
  CurrentDriveAndFolder(drive, folder);
  // The current folder belongs to the whole process, so it is restored before the check; otherwise
  // later tests would run in the root.
  std::filesystem::current_path(back);
  EXPECT_EQ(folder, "/");
}

}  // namespace
}  // namespace mkt
