#pragma once
// An exclusive lock on a file, kept while the FileLock lives. It is a lock of
// the open file (not of the process), so two holders inside one process
// exclude each other too, and the kernel drops it however the program ends:
// a killed or crashed program never leaves a file locked.

#include <string>

#include "fileaccess/folder.h"

namespace mkt {

enum LockOutcome {
  kLockTaken,        // lock now holds path
  kLockHeldByOther,  // another open of the file holds it; lock is untouched
  kLockNotPossible,  // the file cannot be made or opened for writing (a
                     // read-only folder, not a plain file); lock is untouched
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // The lock file's path, empty when nothing is held.
  const std::string& Path() const { return path_; }
  void Release();
  // The locked file is still the one under the lock's name; when it was
  // removed or replaced, the name is made again and locked (false when
  // another program took it meanwhile, or it cannot be made: the lock then
  // holds the old file only). When its folder was moved or removed, the lock
  // is taken anew at its path, or released when it cannot be (false).
  bool Renew();

 private:
  friend LockOutcome TryLockFile(const std::string& path, FileLock& lock);
  void Watch();
  void Unwatch();
  bool FolderStillAtPath() const;
  int fd_ = -1;
  std::string path_;
  Folder folder_;     // the lock file's folder, held
  std::string name_;  // the lock file's name in it
  int watch_ = -1;    // the inotify watch on folder_
};

// One descriptor for every lock held: it is ready to read when a name in the
// folder of a held lock is removed, renamed or made. The console's waits
// watch it (Console::SetWatch) and run RenewHeldLocks when it is, so a lock
// file removed while the program is idle is made and locked again at once,
// with no timer. Negative when the system gives no such descriptor.
int HeldLockWatchDescriptor();
// Reads what the watch descriptor has and renews every lock held.
void RenewHeldLocks();

// Creates path (an empty regular file) when it is missing and locks it
// without waiting; then checks that the file locked is still the one under
// the name (the same device and inode) and takes the new one if not. A symbolic link, folder, FIFO
// or device is never opened as the lock: kLockNotPossible.
[[nodiscard]] LockOutcome TryLockFile(const std::string& path, FileLock& lock);

// True when some other open of path holds its lock. Looks without locking,
// so it never makes another program's attempt fail.
[[nodiscard]] bool FileLockedByOther(const std::string& path);

}  // namespace mkt
