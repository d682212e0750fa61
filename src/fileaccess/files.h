#pragma once
// File and folder access for the program: the stand-in for the DOS file
// services. Every call returns 0 on success or the program's numbered failure
// code (platform/failure_codes.h); the callers hand a non-zero code to the
// error trap. Nothing here throws or shows anything.

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/failure_reasons.h"
#include "fileaccess/folder.h"
#include "fileaccess/paths.h"
#include "platform/failure_codes.h"

namespace mkt {

// What the file system says about the path itself (a link is not followed);
// a path that cannot be looked at does not exist.
FileStatus StatusOf(const std::string& path);
FileStatus StatusOf(const Folder& folder, const std::string& name);

// What tells one version of a file from another: which file it is (device
// and inode) and its size and modification time. Replacing a file (a rename
// over it) or writing to it changes its stamp.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the name in the folder (a link is not followed); exists is
// false for a name that cannot be looked at.
FileStamp StampOf(const Folder& folder, const std::string& name);

// The size of a file in bytes, or 0 when there is no usable file: missing,
// empty, a folder, link or other non-file, or hidden (a name starting with ".").
// Letter case is ignored in finding the file, as everywhere in the program.
std::int64_t FileSizeOf(const std::string& fileName);

// The most any file of the program may hold: far above the largest class
// (22 kB); a bigger file is not a file of ours.
inline constexpr std::int64_t kReadBound = 1 << 20;

// A path below the start folder (fileaccess/folder.h, HoldStartFolder) is
// reached from the start folder's descriptor one name at a time, never
// through a link; a link or file where a folder part belongs is 75. The
// calls on a Folder and a name take a name in a folder already open.
//
// Every read and write here takes only regular files: a symbolic link in the
// last part, a folder, FIFO or device is never opened, waited on or replaced,
// and fails with 75 (kPathFileAccess).

// The whole file into bytes (emptied first). A file above kReadBound is 62
// (kReadPastEnd), with nothing read.
[[nodiscard]] int ReadWholeFile(const std::string& path, std::string& bytes);
[[nodiscard]] int ReadWholeFile(const Folder& folder, const std::string& name, std::string& bytes);
// The same, with the stamp of the file that was opened, taken before its
// first byte is read (so a change during the read shows as a change).
[[nodiscard]] int ReadWholeFile(const Folder& folder, const std::string& name, std::string& bytes,
                                FileStamp& stamp);
// Up to count bytes from offset; a file that ends early gives fewer bytes and
// no failure. A missing file is 53 (or 76 when its folder is missing).
[[nodiscard]] int ReadBytesAt(const std::string& path, std::int64_t offset, std::size_t count,
                              std::string& bytes);
// Replaces the file with exactly these bytes: a temporary file in the same
// folder is written, flushed to the disk and renamed over the old one. On any
// failure the temporary file is removed and the old file is untouched.
[[nodiscard]] int WriteFileAtomically(const std::string& path, const std::string& bytes);
[[nodiscard]] int WriteFileAtomically(const Folder& folder, const std::string& name,
                                      const std::string& bytes);
// The same in two steps, so several files can be written in full before any
// of them replaces its old version: StageFile writes and flushes a temporary
// file beside name and names it in staged; CommitStagedFile renames it over
// name (and, with syncFolder, makes the rename durable); DiscardStagedFile
// removes one that is not wanted after all. A staged file is created anew
// (O_EXCL), never opened where something of that name stands.
[[nodiscard]] int StageFile(const Folder& folder, const std::string& name, const std::string& bytes,
                            std::string& staged);
[[nodiscard]] int CommitStagedFile(const Folder& folder, const std::string& staged,
                                   const std::string& name, bool syncFolder = true);
void DiscardStagedFile(const Folder& folder, const std::string& staged);
// The temporary files staged for path: ".mkt+" + its file name + "+" + six
// characters. "+" is no character of a DOS name, so no file of the teacher's
// looks like one.
bool IsStagedFileFor(const std::string& name, const std::string& path);
// Removes what staging for name left behind when the program was killed
// between writing a temporary file and renaming it. Only names StageFile
// makes are touched.
void RemoveStaleStagedFiles(const Folder& folder, const std::string& name);
// Flushes the folder's entries (renames, removals) to the disk.
[[nodiscard]] int SyncFolder(const std::string& path);
// Creates the folder. A folder that already exists is no failure; a file of
// that name is 75.
[[nodiscard]] int MakeFolder(const std::string& path);
[[nodiscard]] int RemoveFile(const std::string& path);
[[nodiscard]] int RemoveFile(const Folder& folder, const std::string& name);
// The names in a folder, without "." and "..", sorted.
[[nodiscard]] int ListFolder(const std::string& path, std::vector<std::string>& names);

}  // namespace mkt
