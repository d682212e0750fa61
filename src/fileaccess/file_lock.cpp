#include "fileaccess/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

FileIdentity IdentityOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Opens (creating it) and locks the name in the folder: the descriptor, or
// -1 with outcome saying why not.
int OpenAndLock(const Folder& folder, const std::string& name, unsigned mode,
                LockOutcome& outcome) {
  const int fd = folder.OpenAt(name, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, mode);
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

// A private lock file left with more access by an older program is the
// user's alone from now on; another user's is left as it is.
void NarrowToMode(int fd, unsigned mode) {
  if (mode != kPrivateLockMode) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0777) != mode) {
    static_cast<void>(::fchmod(fd, mode));
  }
}

// The locked descriptor is the file under the name now.
bool StillUnderName(int fd, const Folder& folder, const std::string& name) {
  const FileStatus status = folder.Status(name);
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
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    other.path_.clear();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    mode_ = other.mode_;
    // The folder's watch comes along, its events now this lock's.
    watch_ = std::move(other.watch_);
    if (watch_.Active()) watch_.Redirect(Handler());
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
  if (!folder_.IsOpen()) return;
  // The folder itself moved or removed is told too: the lock file's path
  // then names another folder, or none. A name made where none was needs
  // nothing: the lock's own file went first, and that was told.
  constexpr std::uint32_t kTold = folder_event::kNameRemoved | folder_event::kNameMovedOut |
                                  folder_event::kNameMovedIn | folder_event::kFolderGone;
  static_cast<void>(watch_.Start(folder_.Descriptor(), kTold, Handler()));
}

FolderEvent FileLock::Handler() {
  return [this](std::uint32_t, std::string_view name) {
    // Another file of the folder changes nothing for the lock.
    if (name_.empty() || (!name.empty() && name != name_)) return;
    static_cast<void>(Renew());
  };
}

void FileLock::Unwatch() {
  watch_.Stop();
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
    const int fd = OpenAndLock(folder_, name_, mode_, outcome);
    if (fd < 0) return false;
    ::close(fd_);
    fd_ = fd;
  }
  return StillUnderName(fd_, folder_, name_);
}

bool FileLock::FolderStillAtPath() const {
  // A lock taken in a folder already held has no path to follow: its holder
  // watches that folder itself.
  if (path_ == name_) return true;
  Folder now;
  if (LocateFolder(FolderOf(path_), now) != 0 || folder_.Removed()) return false;
  return now.OwnStatus().identity == folder_.OwnStatus().identity;
}

LockOutcome TryLockFile(const std::string& path, FileLock& lock) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) != 0) return kLockNotPossible;
  const LockOutcome outcome = TryLockFile(folder, name, lock, kSharedLockMode);
  // A file that cannot be opened for writing may still be locked by a
  // program that could.
  if (outcome == kLockNotPossible && FileLockedByOther(path)) return kLockHeldByOther;
  if (outcome == kLockTaken) lock.path_ = path;
  return outcome;
}

LockOutcome TryLockFile(const Folder& folder, const std::string& name, FileLock& lock,
                        unsigned mode) {
  Folder held;
  if (folder.Duplicate(held) != 0) return kLockNotPossible;
  LockOutcome outcome = kLockNotPossible;
  int fd = -1;
  // The name may be removed or replaced between the open and the lock: the
  // file locked must be the one under the name once the lock holds.
  for (int attempt = 0; attempt < 8; ++attempt) {
    fd = OpenAndLock(held, name, mode, outcome);
    if (fd < 0) return outcome;
    if (StillUnderName(fd, held, name)) break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return kLockNotPossible;
  NarrowToMode(fd, mode);
  lock.Release();
  lock.fd_ = fd;
  lock.path_ = name;
  lock.folder_ = std::move(held);
  lock.name_ = name;
  lock.mode_ = mode;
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
