#pragma once
// File and folder access for the program: the stand-in for the DOS file
// services. Every call returns 0 on success or the program's numbered failure
// code (platform/failure_codes.h); the callers hand a non-zero code to the
// error trap. Nothing here throws or shows anything.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure_codes.h"

namespace mkt {

class Folder;  // fileaccess/folder.h

inline constexpr int kFileOk = 0;

// What was being done when a call failed; the same errno means different
// things for a file opened for reading and a file being created. Printer
// devices have a mapping of their own (devices/printer_device.h).
enum class FileOperation {
  kOpenForReading,
  kCreate,  // opening for writing, creating or replacing
  kRead,
  kWrite,
  kClose,
  kMakeFolder,
  kListFolder,
  kRename,
  kRemove,
};

// The program's code for a failed system call. For kOpenForReading, ENOENT is
// 53 when the file's folder exists and 76 when it does not; pass the path so
// the folder can be looked at (it may be empty for the other operations).
[[nodiscard]] int CodeForErrno(int errorNumber, FileOperation operation,
                               const std::string& path = {});

// The system's reason for a failure in a few plain words ("permission
// denied", "input/output error"), for the messages of the command line.
std::string SystemReason(int errorNumber);

// Folder + "/" + name; an empty folder stands for the current folder and gives
// the bare name, and a folder ending in "/" (the root) gets no second slash.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of a path ("." for a bare name, "/" at the root) and the
// name after the last "/".
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
// Names compared as DOS compares them: A to Z the same as a to z.
bool SameIgnoringCase(const std::string& a, const std::string& b);

struct FileStatus {
  bool exists = false;
  bool isFile = false;  // a regular file, never a link to one
  bool isFolder = false;
  bool isLink = false;  // a symbolic link, whatever it points to
  std::int64_t size = 0;
};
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

// The absolute path of the current folder. False (path untouched) when the
// system cannot tell.
bool CurrentFolder(std::string& path);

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
// file beside path and names it in staged; CommitStagedFile renames it over
// path (and, with syncFolder, makes the rename durable); DiscardStagedFile
// removes one that is not wanted after all. A staged file is created anew
// (O_EXCL), never opened where something of that name stands. In a Folder,
// staged is the staged file's name in it.
[[nodiscard]] int StageFile(const std::string& path, const std::string& bytes, std::string& staged);
[[nodiscard]] int StageFile(const Folder& folder, const std::string& name, const std::string& bytes,
                            std::string& staged);
[[nodiscard]] int CommitStagedFile(const std::string& staged, const std::string& path,
                                   bool syncFolder = true);
[[nodiscard]] int CommitStagedFile(const Folder& folder, const std::string& staged,
                                   const std::string& name, bool syncFolder = true);
void DiscardStagedFile(const std::string& staged);
void DiscardStagedFile(const Folder& folder, const std::string& staged);
// The temporary files staged for path: ".mkt+" + its file name + "+" + six
// characters. "+" is no character of a DOS name, so no file of the teacher's
// looks like one.
std::string StagedFilePrefix(const std::string& path);
bool IsStagedFileFor(const std::string& name, const std::string& path);
// Removes what staging for path left behind when the program was killed
// between writing a temporary file and renaming it. Only names StageFile
// makes are touched.
void RemoveStaleStagedFiles(const std::string& path);
void RemoveStaleStagedFiles(const Folder& folder, const std::string& name);
// Flushes the folder's entries (renames, removals) to the disk.
[[nodiscard]] int SyncFolder(const std::string& path);
// An exact copy of from at to, replacing to (atomically, as above).
[[nodiscard]] int CopyFile(const std::string& from, const std::string& to);
// Creates the folder. A folder that already exists is no failure; a file of
// that name is 75.
[[nodiscard]] int MakeFolder(const std::string& path);
[[nodiscard]] int RemoveFile(const std::string& path);
[[nodiscard]] int RemoveFile(const Folder& folder, const std::string& name);
// The names in a folder, without "." and "..", sorted.
[[nodiscard]] int ListFolder(const std::string& path, std::vector<std::string>& names);

// The name of the entry in folder that equals name without regard to letter
// case: name itself when it exists as typed, else the first such entry in
// sorted order, else empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& name);
// The path with each part replaced by the existing entry whose name differs
// only in letter case; parts that do not exist are kept as typed, so the
// result is also the path to create.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace mkt
