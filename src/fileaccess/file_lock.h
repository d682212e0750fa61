#pragma once
// An exclusive lock on a file, kept while the FileLock lives. It is a lock of
// the open file (not of the process), so two holders inside one process
// exclude each other too, and the kernel drops it however the program ends:
// a killed or crashed program never leaves a file locked.

#include <string>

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

 private:
  friend LockOutcome TryLockFile(const std::string& path, FileLock& lock);
  int fd_ = -1;
  std::string path_;
};

// Creates path (an empty regular file) when it is missing and locks it
// without waiting. A symbolic link, folder, FIFO or device is never opened
// as the lock: kLockNotPossible.
[[nodiscard]] LockOutcome TryLockFile(const std::string& path, FileLock& lock);

// True when some other open of path holds its lock. Looks without locking,
// so it never makes another program's attempt fail.
[[nodiscard]] bool FileLockedByOther(const std::string& path);

}  // namespace mkt
