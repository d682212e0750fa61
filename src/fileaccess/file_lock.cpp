#include "fileaccess/file_lock.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

namespace mkt {
namespace {

struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  range.l_pid = 0;  // must be 0 for open file description locks
  return range;
}

bool IsPlainFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// O_NONBLOCK: a FIFO put where the lock file belongs must not stop the program.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// Every lock held, for the watch.
std::vector<FileLock*>& HeldLocks() {
  static std::vector<FileLock*> locks;
  return locks;
}

int Inotify() {
  static const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return fd;
}

FileIdentity IdentityOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Opens (creating it) and locks the name in the folder: the descriptor, or
// -1 with outcome saying why not.
int OpenAndLock(const Folder& folder, const std::string& name, LockOutcome& outcome) {
  const int fd = folder.OpenAt(name, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    outcome = kLockNotPossible;
    return -1;
  }
  if (!IsPlainFile(fd)) {
    ::close(fd);
    outcome = kLockNotPossible;
    return -1;
  }
  struct flock range = WholeFile(F_WRLCK);
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &range);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    outcome = (error == EAGAIN || error == EACCES) ? kLockHeldByOther : kLockNotPossible;
    return -1;
  }
  outcome = kLockTaken;
  return fd;
}

// The locked descriptor is the file under the name now.
bool StillUnderName(int fd, const Folder& folder, const std::string& name) {
  const EntryStatus status = folder.Status(name);
  return status.exists && status.isFile && status.identity == IdentityOf(fd);
}

}  // namespace

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept {
  *this = std::move(other);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    const bool held = other.Held();
    other.Unwatch();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    other.path_.clear();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    if (held) Watch();
  }
  return *this;
}

void FileLock::Release() {
  Unwatch();
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its lock
  fd_ = -1;
  path_.clear();
  folder_.Close();
  name_.clear();
}

void FileLock::Watch() {
  HeldLocks().push_back(this);
  if (Inotify() < 0 || !folder_.IsOpen()) return;
  // The folder by its descriptor: the watch follows the folder held, not a name.
  const std::string self = "/proc/self/fd/" + std::to_string(folder_.Descriptor());
  // The folder itself moved or removed is told too: the lock file's path
  // then names another folder, or none.
  watch_ = ::inotify_add_watch(Inotify(), self.c_str(),
                               IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_MOVE_SELF |
                                   IN_DELETE_SELF | IN_ONLYDIR);
}

void FileLock::Unwatch() {
  std::vector<FileLock*>& locks = HeldLocks();
  locks.erase(std::remove(locks.begin(), locks.end(), this), locks.end());
  if (watch_ < 0) return;
  // One watch a folder: it stays while another lock in the same folder uses it.
  const bool shared = std::any_of(locks.begin(), locks.end(),
                                  [&](const FileLock* lock) { return lock->watch_ == watch_; });
  if (!shared) static_cast<void>(::inotify_rm_watch(Inotify(), watch_));
  watch_ = -1;
}

bool FileLock::Renew() {
  if (fd_ < 0) return false;
  if (!FolderStillAtPath()) {
    // The folder held was moved or removed: the lock is taken again where
    // its path now leads, or let go, so it never guards a folder nobody names.
    FileLock fresh;
    const std::string path = path_;
    Release();
    if (TryLockFile(path, fresh) != kLockTaken) return false;
    *this = std::move(fresh);
    return true;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (StillUnderName(fd_, folder_, name_)) return true;
    LockOutcome outcome = kLockNotPossible;
    const int fd = OpenAndLock(folder_, name_, outcome);
    if (fd < 0) return false;
    ::close(fd_);
    fd_ = fd;
  }
  return StillUnderName(fd_, folder_, name_);
}

bool FileLock::FolderStillAtPath() const {
  Folder now;
  if (LocateFolder(FolderOf(path_), now) != 0 || folder_.Removed()) return false;
  return now.OwnStatus().identity == folder_.OwnStatus().identity;
}

int HeldLockWatchDescriptor() {
  return Inotify();
}

void RenewHeldLocks() {
  if (Inotify() >= 0) {
    alignas(inotify_event) char buffer[4096];
    while (::read(Inotify(), buffer, sizeof buffer) > 0) {
    }
  }
  const std::vector<FileLock*> locks = HeldLocks();
  for (FileLock* lock : locks) static_cast<void>(lock->Renew());
}

LockOutcome TryLockFile(const std::string& path, FileLock& lock) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) != 0) return kLockNotPossible;
  LockOutcome outcome = kLockNotPossible;
  int fd = -1;
  // The name may be removed or replaced between the open and the lock: the
  // file locked must be the one under the name once the lock holds.
  for (int attempt = 0; attempt < 8; ++attempt) {
    fd = OpenAndLock(folder, name, outcome);
    if (fd < 0) {
      // A file that cannot be opened for writing may still be locked by a
      // program that could.
      if (outcome == kLockNotPossible && FileLockedByOther(path)) return kLockHeldByOther;
      return outcome;
    }
    if (StillUnderName(fd, folder, name)) break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return kLockNotPossible;
  lock.Release();
  lock.fd_ = fd;
  lock.path_ = path;
  lock.folder_ = std::move(folder);
  lock.name_ = name;
  lock.Watch();
  return kLockTaken;
}

bool FileLockedByOther(const std::string& path) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) != 0) return false;
  const int fd = folder.OpenAt(name, O_RDONLY | kOpenFlags);
  if (fd < 0) return false;
  bool held = false;
  if (IsPlainFile(fd)) {
    struct flock range = WholeFile(F_WRLCK);
    held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

}  // namespace mkt
