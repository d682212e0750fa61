#pragma once
// An exclusive lock on a file, kept while the FileLock lives. It is a lock of
// the open file (not of the process), so two holders inside one process
// exclude each other too, and the kernel drops it however the program ends:
// a killed or crashed program never leaves a file locked.

#include <string>

#include "fileaccess/folder.h"
#include "platform/folder_watch.h"

namespace mkt {

// The mode a lock file is made with (less the umask): beside a class, for
// whoever shares its folder; in the program's private folders, the user's alone.
inline constexpr unsigned kSharedLockMode = 0666;
inline constexpr unsigned kPrivateLockMode = 0600;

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
  // The lock file's path (its name alone when taken in a held folder),
  // empty when nothing is held.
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
  friend LockOutcome TryLockFile(const Folder& folder, const std::string& name, FileLock& lock,
                                 unsigned mode);
  void Watch();
  FolderEvent Handler();
  void Unwatch();
  bool FolderStillAtPath() const;
  int fd_ = -1;
  std::string path_;
  Folder folder_;                    // the lock file's folder, held
  std::string name_;                 // the lock file's name in it
  FolderWatch watch_;                // on folder_, for the lock file's name and the folder itself
  unsigned mode_ = kSharedLockMode;  // the mode a lock file made again is created with
};

// A lock file removed or replaced while held, or whose folder was moved or
// removed, is renewed (FileLock::Renew) as soon as the folder's watch
// (platform/folder_watch.h) hands out the event, even while the program
// waits for a key, with no timer.

// Creates path (an empty regular file) when it is missing and locks it
// without waiting; then checks that the file locked is still the one under
// the name (the same device and inode) and takes the new one if not. A symbolic link, folder, FIFO
// or device is never opened as the lock: kLockNotPossible.
[[nodiscard]] LockOutcome TryLockFile(const std::string& path, FileLock& lock);
// The same for name in a folder held. A lock file of mode 0600 is the user's
// alone: one made before with more is narrowed to that once locked.
[[nodiscard]] LockOutcome TryLockFile(const Folder& folder, const std::string& name, FileLock& lock,
                                      unsigned mode = kSharedLockMode);

// True when some other open of path holds its lock. Looks without locking,
// so it never makes another program's attempt fail.
[[nodiscard]] bool FileLockedByOther(const std::string& path);

}  // namespace mkt
