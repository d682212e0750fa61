#include "fileaccess/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "codepage/letters.h"

namespace mkt {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  status.exists = true;
  status.isFile = S_ISREG(info.st_mode);
  status.isFolder = S_ISDIR(info.st_mode);
  status.isLink = S_ISLNK(info.st_mode);
  status.size = static_cast<std::int64_t>(info.st_size);
  status.modified = static_cast<std::int64_t>(info.st_mtime);
  status.owner = info.st_uid;
  status.mode = info.st_mode & 07777;
  status.identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
  return status;
}

struct HeldStart {
  Folder folder;
  std::string path;
};

HeldStart& Held() {
  static HeldStart held;
  return held;
}

// The part of path below the held start folder ("MATH/ALG1.GP1"), or false
// when path does not lie below it.
bool BelowStart(const std::string& path, std::string& below) {
  const HeldStart& held = Held();
  if (!held.folder.IsOpen() || held.path.empty()) return false;
  const std::string lead = held.path.back() == '/' ? held.path : held.path + "/";
  if (path.size() <= lead.size() || path.compare(0, lead.size(), lead) != 0) return false;
  below = path.substr(lead.size());
  return true;
}

// Walks the folder parts of below from the start folder: folder becomes
// the last folder part's, name the last part.
int Walk(const std::string& below, Folder& folder, std::string& name) {
  Folder current;
  if (int error = Held().folder.Duplicate(current); error != 0) return error;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type slash = below.find('/', start);
    std::string part = below.substr(start, slash == std::string::npos ? slash : slash - start);
    if (slash == std::string::npos) {
      if (part.empty() || part == "..") return ENOENT;
      folder = std::move(current);
      name = std::move(part);
      return 0;
    }
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return EXDEV;  // nothing above a folder is reached
    Folder next;
    if (int error = current.OpenSubfolder(part, next); error != 0) return error;
    current = std::move(next);
  }
}

}  // namespace

Folder::~Folder() {
  Close();
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Folder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Folder::OpenPath(const std::string& path) {
  Close();
  fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ < 0 ? errno : 0;
}

int Folder::Duplicate(Folder& copy) const {
  copy.Close();
  if (fd_ < 0) return EBADF;
  copy.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return copy.fd_ < 0 ? errno : 0;
}

int Folder::OpenSubfolder(const std::string& name, Folder& sub) const {
  sub.Close();
  if (name.empty() || name.find('/') != std::string::npos || name == "..") return EINVAL;
  sub.fd_ = ::openat(fd_, name.c_str(), kFolderFlags);
  return sub.fd_ < 0 ? errno : 0;
}

int Folder::OpenAt(const std::string& name, int flags, unsigned mode) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  return ::openat(fd_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

FileStatus Folder::Status(const std::string& name) const {
  struct stat info {};
  if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos ||
      ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  return StatusFrom(info);
}

FileStatus Folder::OwnStatus() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return {};
  return StatusFrom(info);
}

bool Folder::Removed() const {
  struct stat info {};
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_nlink == 0;
}

int Folder::Rename(const std::string& from, const std::string& to) const {
  return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 ? 0 : errno;
}

int Folder::Remove(const std::string& name) const {
  return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

int Folder::MakeFolder(const std::string& name, unsigned mode) const {
  return ::mkdirat(fd_, name.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int Folder::ForEachName(const std::function<void(std::string_view)>& each) const {
  // A directory stream of its own: the held descriptor's offset stays untouched.
  const int fd = ::openat(fd_, ".", kFolderFlags);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") each(name);
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

int Folder::List(std::vector<std::string>& names) const {
  names.clear();
  std::vector<std::string> found;
  if (int error = ForEachName([&](std::string_view name) { found.emplace_back(name); });
      error != 0) {
    return error;
  }
  std::sort(found.begin(), found.end());
  names = std::move(found);
  return 0;
}

int Folder::Sync() const {
  if (::fsync(fd_) != 0 && errno != EINVAL) return errno;
  return 0;
}

std::string Folder::FindIgnoringCase(const std::string& name) const {
  if (name.empty()) return {};
  if (Status(name).exists) return name;
  std::vector<std::string> names;
  if (List(names) != 0) return {};
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(candidate, name)) return candidate;
  }
  return {};
}

int OpenPrivateFolder(const Folder& parent, const std::string& name, Folder& folder) {
  folder.Close();
  const int made = parent.MakeFolder(name, 0700);
  if (made != 0 && made != EEXIST) return made;
  if (int error = parent.OpenSubfolder(name, folder); error != 0) return error;
  if (made == 0) {
    // The umask may have taken bits from 0700 too: the folder is the user's alone.
    static_cast<void>(::fchmod(folder.Descriptor(), 0700));
    static_cast<void>(parent.Sync());
  }
  const FileStatus own = folder.OwnStatus();
  if (!own.isFolder || own.owner != ::geteuid() || (own.mode & 077) != 0) {
    folder.Close();
    return EPERM;
  }
  return 0;
}

int OpenPrivateFile(const Folder& folder, const std::string& name) {
  constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY;
  int fd = folder.OpenAt(name, kFlags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0 || errno != EEXIST) return fd;
  fd = folder.OpenAt(name, kFlags);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

int HoldStartFolder(const std::string& path) {
  HeldStart& held = Held();
  Folder folder;
  if (int error = folder.OpenPath(path); error != 0) return error;
  held.folder = std::move(folder);
  held.path = path;
  return 0;
}

const std::string& HeldStartFolderPath() {
  return Held().path;
}

int LocateFile(const std::string& path, Folder& folder, std::string& name) {
  std::string below;
  if (BelowStart(path, below)) return Walk(below, folder, name);
  const std::string::size_type slash = path.find_last_of('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return ENOENT;
  const std::string parent =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
  return folder.OpenPath(parent);
}

int LocateFolder(const std::string& path, Folder& folder) {
  const std::string& start = Held().path;
  if (!start.empty() && (path == start || path + "/" == start)) {
    return Held().folder.Duplicate(folder);
  }
  std::string below;
  if (!BelowStart(path, below)) return folder.OpenPath(path);
  Folder parent;
  std::string name;
  if (int error = Walk(below, parent, name); error != 0) return error;
  return parent.OpenSubfolder(name, folder);
}

}  // namespace mkt
