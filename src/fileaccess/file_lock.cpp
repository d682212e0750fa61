#include "fileaccess/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

}  // namespace

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {
  other.path_.clear();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its lock
  fd_ = -1;
  path_.clear();
}

LockOutcome TryLockFile(const std::string& path, FileLock& lock) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) != 0) return kLockNotPossible;
  const int fd = folder.OpenAt(name, O_RDWR | O_CREAT | kOpenFlags, 0666);
  if (fd < 0) {
    // A file that cannot be opened for writing may still be locked by a
    // program that could.
    return FileLockedByOther(path) ? kLockHeldByOther : kLockNotPossible;
  }
  if (!IsPlainFile(fd)) {
    ::close(fd);
    return kLockNotPossible;
  }
  struct flock range = WholeFile(F_WRLCK);
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &range);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    return (error == EAGAIN || error == EACCES) ? kLockHeldByOther : kLockNotPossible;
  }
  lock.Release();
  lock.fd_ = fd;
  lock.path_ = path;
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
