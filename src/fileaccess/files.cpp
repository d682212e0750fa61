#include "fileaccess/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "codepage/letters.h"

namespace mkt {

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Closes a descriptor once; the explicit Close reports the result.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// Opens a regular file for reading. O_NOFOLLOW refuses a link in the last
// part, O_NONBLOCK keeps a FIFO from waiting for a writer, and fstat refuses
// whatever is not a regular file.
int OpenPlainFile(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP || error == ENXIO) return failure::kPathFileAccess;
    return CodeForErrno(error, FileOperation::kOpenForReading, path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return failure::kPathFileAccess;
  }
  return kFileOk;
}

// A path that exists and is anything but a regular file is never replaced.
bool OddEntry(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

int CodeForErrno(int errorNumber, FileOperation operation, const std::string& path) {
  using namespace failure;
  switch (errorNumber) {
    case ENOENT:
      if (operation != FileOperation::kOpenForReading) return kPathNotFound;
      return path.empty() || FolderExists(FolderOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadName;
    case EEXIST:
      return operation == FileOperation::kMakeFolder ? kPathFileAccess : kFileExists;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDriveNotReady;
    default:
      return kPathFileAccess;
  }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {

FileStamp StampFrom(const struct stat& info) {
  return {.exists = true,
          .device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino),
          .size = static_cast<std::int64_t>(info.st_size),
          .modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return {};
  return StampFrom(info);
}

FileStatus StatusOf(const std::string& path) {
  FileStatus status;
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return status;
  status.exists = true;
  status.isFile = S_ISREG(info.st_mode);
  status.isFolder = S_ISDIR(info.st_mode);
  status.isLink = S_ISLNK(info.st_mode);
  status.size = static_cast<std::int64_t>(info.st_size);
  return status;
}

bool CurrentFolder(std::string& path) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return false;
  path = buffer;
  return true;
}

int ReadBytesAt(const std::string& path, std::int64_t offset, std::size_t count,
                std::string& bytes) {
  bytes.clear();
  int fd = -1;
  if (int code = OpenPlainFile(path, fd); code != kFileOk) return code;
  Descriptor file(fd);
  std::string buffer(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(file.Get(), buffer.data() + got, count - got,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kRead, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  bytes = std::move(buffer);
  return kFileOk;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  FileStamp ignored;
  return ReadWholeFile(path, bytes, ignored);
}

int ReadWholeFile(const std::string& path, std::string& bytes, FileStamp& stamp) {
  bytes.clear();
  int fd = -1;
  if (int code = OpenPlainFile(path, fd); code != kFileOk) return code;
  Descriptor file(fd);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return CodeForErrno(errno, FileOperation::kRead, path);
  stamp = StampFrom(info);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kRead, path);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // A file that keeps growing is not read to its end.
    if (static_cast<std::int64_t>(content.size()) > kReadBound) return failure::kReadPastEnd;
  }
  bytes = std::move(content);
  return kFileOk;
}

int StageFile(const std::string& path, const std::string& bytes, std::string& staged) {
  const std::string folder = FolderOf(path);
  if (OddEntry(path)) return failure::kPathFileAccess;
  std::string temp = JoinPath(folder, StagedFilePrefix(path) + "XXXXXX");
  Descriptor file(::mkstemp(temp.data()));
  if (file.Get() < 0) return CodeForErrno(errno, FileOperation::kCreate, path);

  auto fail = [&](int errorNumber, FileOperation operation) {
    ::unlink(temp.c_str());
    return CodeForErrno(errorNumber, operation, path);
  };
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat old {};
  mode_t mode = ::lstat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : CreationMode();
  if (::fchmod(file.Get(), mode) != 0) return fail(errno, FileOperation::kCreate);
  if (int error = WriteAll(file.Get(), bytes); error != 0) {
    return fail(error, FileOperation::kWrite);
  }
  if (::fsync(file.Get()) != 0) return fail(errno, FileOperation::kWrite);
  if (file.Close() != 0) return fail(errno, FileOperation::kClose);
  staged = temp;
  return kFileOk;
}

int CommitStagedFile(const std::string& staged, const std::string& path, bool syncFolder) {
  if (OddEntry(path)) {
    ::unlink(staged.c_str());
    return failure::kPathFileAccess;
  }
  if (::rename(staged.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(staged.c_str());
    return CodeForErrno(error, FileOperation::kRename, path);
  }
  // Make the rename itself durable; a folder that cannot be synced is no failure.
  if (syncFolder) static_cast<void>(SyncFolder(FolderOf(path)));
  return kFileOk;
}

int SyncFolder(const std::string& path) {
  Descriptor dir(
      ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.Get() < 0) return CodeForErrno(errno, FileOperation::kWrite, path);
  if (::fsync(dir.Get()) != 0 && errno != EINVAL) {
    return CodeForErrno(errno, FileOperation::kWrite, path);
  }
  return kFileOk;
}

std::string StagedFilePrefix(const std::string& path) {
  return ".mkt+" + BaseNameOf(path) + "+";
}

bool IsStagedFileFor(const std::string& name, const std::string& path) {
  const std::string prefix = StagedFilePrefix(path);
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

void DiscardStagedFile(const std::string& staged) {
  if (!staged.empty()) ::unlink(staged.c_str());
}

void RemoveStaleStagedFiles(const std::string& path) {
  std::vector<std::string> names;
  if (ListFolder(FolderOf(path), names) != kFileOk) return;
  for (const std::string& name : names) {
    if (IsStagedFileFor(name, path)) ::unlink(JoinPath(FolderOf(path), name).c_str());
  }
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string staged;
  if (int code = StageFile(path, bytes, staged); code != kFileOk) return code;
  return CommitStagedFile(staged, path);
}

int CopyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (int code = ReadWholeFile(from, bytes); code != kFileOk) return code;
  return WriteFileAtomically(to, bytes);
}

int MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) {
    // A class saved into the new folder must not vanish with it in a power cut.
    static_cast<void>(SyncFolder(FolderOf(path)));
    return kFileOk;
  }
  int error = errno;
  if (error == EEXIST && FolderExists(path)) return kFileOk;
  return CodeForErrno(error, FileOperation::kMakeFolder, path);
}

int RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return kFileOk;
  return CodeForErrno(errno, FileOperation::kRemove, path);
}

int ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return CodeForErrno(errno, FileOperation::kListFolder, path);
  std::vector<std::string> found;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string name = entry->d_name;
    if (name != "." && name != "..") found.push_back(std::move(name));
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) return CodeForErrno(error, FileOperation::kListFolder, path);
  std::sort(found.begin(), found.end());
  names = std::move(found);
  return kFileOk;
}

std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  if (name.empty()) return {};
  struct stat info {};
  if (::lstat(JoinPath(folder, name).c_str(), &info) == 0) return name;
  std::vector<std::string> names;
  if (ListFolder(folder, names) != kFileOk) return {};
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(candidate, name)) return candidate;
  }
  return {};
}

std::string ResolvePathIgnoringCase(const std::string& path) {
  std::string resolved;
  std::string::size_type start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  bool stillExists = true;  // below a part that does not exist nothing can be found
  while (start <= path.size()) {
    std::string::size_type slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      std::string found;
      if (stillExists && part != "." && part != "..") found = FindIgnoringCase(resolved, part);
      if (found.empty()) {
        found = part;
        if (part != "." && part != "..") stillExists = false;
      }
      resolved = JoinPath(resolved, found);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return resolved;
}

}  // namespace mkt
