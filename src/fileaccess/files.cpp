#include "fileaccess/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "codepage/letters.h"
#include "fileaccess/folder.h"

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
  Folder folder;
  return LocateFolder(path, folder) == 0;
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

// The code for a path whose folder could not be reached: a link or a file
// where a folder part belongs is no path of ours.
int CodeForLocate(int error, FileOperation operation) {
  if (error == ELOOP || error == ENOTDIR || error == EXDEV) return failure::kPathFileAccess;
  if (error == ENOENT) return failure::kPathNotFound;
  return CodeForErrno(error, operation);
}

// Opens a regular file for reading. O_NOFOLLOW refuses a link in the last
// part, O_NONBLOCK keeps a FIFO from waiting for a writer, and fstat refuses
// whatever is not a regular file.
int OpenPlainFile(const Folder& folder, const std::string& name, int& fd) {
  fd = folder.OpenAt(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP || error == ENXIO) return failure::kPathFileAccess;
    return CodeForErrno(error, FileOperation::kOpenForReading);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return failure::kPathFileAccess;
  }
  return kFileOk;
}

// A name that exists and is anything but a regular file is never replaced.
bool OddEntry(const Folder& folder, const std::string& name) {
  const EntryStatus status = folder.Status(name);
  return status.exists && !status.isFile;
}

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Six letters and digits for a staged name.
std::string StagedSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string SystemReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "no such file or folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "read-only file system";
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    default:
      break;
  }
  std::string reason = std::strerror(errorNumber);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] += 'a' - 'A';
  return reason;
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

FileStamp StampOf(const Folder& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return StampFrom(info);
}

FileStatus StatusOf(const Folder& folder, const std::string& name) {
  const EntryStatus entry = folder.Status(name);
  FileStatus status;
  status.exists = entry.exists;
  status.isFile = entry.isFile;
  status.isFolder = entry.isFolder;
  status.isLink = entry.isLink;
  status.size = entry.size;
  return status;
}

FileStatus StatusOf(const std::string& path) {
  Folder folder;
  std::string name;
  if (path.empty() || LocateFile(path, folder, name) != 0) return {};
  return StatusOf(folder, name);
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
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kOpenForReading);
  }
  int fd = -1;
  if (int code = OpenPlainFile(folder, name, fd); code != kFileOk) return code;
  Descriptor file(fd);
  std::string buffer(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(file.Get(), buffer.data() + got, count - got,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kRead);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  bytes = std::move(buffer);
  return kFileOk;
}

int ReadWholeFile(const Folder& folder, const std::string& name, std::string& bytes) {
  FileStamp ignored;
  return ReadWholeFile(folder, name, bytes, ignored);
}

int ReadWholeFile(const Folder& folder, const std::string& name, std::string& bytes,
                  FileStamp& stamp) {
  bytes.clear();
  int fd = -1;
  if (int code = OpenPlainFile(folder, name, fd); code != kFileOk) return code;
  Descriptor file(fd);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return CodeForErrno(errno, FileOperation::kRead);
  stamp = StampFrom(info);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kRead);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // A file that keeps growing is not read to its end.
    if (static_cast<std::int64_t>(content.size()) > kReadBound) return failure::kReadPastEnd;
  }
  bytes = std::move(content);
  return kFileOk;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kOpenForReading);
  }
  return ReadWholeFile(folder, name, bytes);
}

int StageFile(const Folder& folder, const std::string& name, const std::string& bytes,
              std::string& staged) {
  if (OddEntry(folder, name)) return failure::kPathFileAccess;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = StagedFilePrefix(name) + StagedSuffix();
    fd = folder.OpenAt(temp, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return CodeForErrno(errno, FileOperation::kCreate);
  Descriptor file(fd);

  auto fail = [&](int errorNumber, FileOperation operation) {
    static_cast<void>(folder.Remove(temp));
    return CodeForErrno(errorNumber, operation);
  };
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  const EntryStatus old = folder.Status(name);
  const mode_t mode = old.exists ? static_cast<mode_t>(old.mode) : CreationMode();
  if (::fchmod(file.Get(), mode) != 0) return fail(errno, FileOperation::kCreate);
  if (int error = WriteAll(file.Get(), bytes); error != 0) {
    return fail(error, FileOperation::kWrite);
  }
  if (::fsync(file.Get()) != 0) return fail(errno, FileOperation::kWrite);
  if (file.Close() != 0) return fail(errno, FileOperation::kClose);
  staged = temp;
  return kFileOk;
}

int StageFile(const std::string& path, const std::string& bytes, std::string& staged) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kCreate);
  }
  std::string stagedName;
  if (int code = StageFile(folder, name, bytes, stagedName); code != kFileOk) return code;
  staged =
      JoinPath(path.find('/') == std::string::npos ? std::string() : FolderOf(path), stagedName);
  return kFileOk;
}

int CommitStagedFile(const Folder& folder, const std::string& staged, const std::string& name,
                     bool syncFolder) {
  if (OddEntry(folder, name)) {
    static_cast<void>(folder.Remove(staged));
    return failure::kPathFileAccess;
  }
  if (int error = folder.Rename(staged, name); error != 0) {
    static_cast<void>(folder.Remove(staged));
    return CodeForErrno(error, FileOperation::kRename);
  }
  // Make the rename itself durable; a folder that cannot be synced is no failure.
  if (syncFolder) static_cast<void>(folder.Sync());
  return kFileOk;
}

int CommitStagedFile(const std::string& staged, const std::string& path, bool syncFolder) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    DiscardStagedFile(staged);
    return CodeForLocate(error, FileOperation::kRename);
  }
  return CommitStagedFile(folder, BaseNameOf(staged), name, syncFolder);
}

int SyncFolder(const std::string& path) {
  Folder folder;
  if (int error = LocateFolder(path, folder); error != 0) {
    return CodeForLocate(error, FileOperation::kWrite);
  }
  if (int error = folder.Sync(); error != 0) return CodeForErrno(error, FileOperation::kWrite);
  return kFileOk;
}

std::string StagedFilePrefix(const std::string& path) {
  return ".mkt+" + BaseNameOf(path) + "+";
}

bool IsStagedFileFor(const std::string& name, const std::string& path) {
  const std::string prefix = StagedFilePrefix(path);
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

void DiscardStagedFile(const Folder& folder, const std::string& staged) {
  if (!staged.empty()) static_cast<void>(folder.Remove(staged));
}

void DiscardStagedFile(const std::string& staged) {
  if (staged.empty()) return;
  Folder folder;
  std::string name;
  if (LocateFile(staged, folder, name) == 0) DiscardStagedFile(folder, name);
}

void RemoveStaleStagedFiles(const Folder& folder, const std::string& name) {
  std::vector<std::string> names;
  if (folder.List(names) != 0) return;
  for (const std::string& entry : names) {
    if (IsStagedFileFor(entry, name)) static_cast<void>(folder.Remove(entry));
  }
}

void RemoveStaleStagedFiles(const std::string& path) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) == 0) RemoveStaleStagedFiles(folder, name);
}

int WriteFileAtomically(const Folder& folder, const std::string& name, const std::string& bytes) {
  std::string staged;
  if (int code = StageFile(folder, name, bytes, staged); code != kFileOk) return code;
  return CommitStagedFile(folder, staged, name);
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kCreate);
  }
  return WriteFileAtomically(folder, name, bytes);
}

int CopyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (int code = ReadWholeFile(from, bytes); code != kFileOk) return code;
  return WriteFileAtomically(to, bytes);
}

int MakeFolder(const std::string& path) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kMakeFolder);
  }
  const int error = folder.MakeFolder(name, 0777);
  if (error == 0) {
    // A class saved into the new folder must not vanish with it in a power cut.
    static_cast<void>(folder.Sync());
    return kFileOk;
  }
  if (error == EEXIST && folder.Status(name).isFolder) return kFileOk;
  return CodeForErrno(error, FileOperation::kMakeFolder);
}

int RemoveFile(const Folder& folder, const std::string& name) {
  if (int error = folder.Remove(name); error != 0) {
    return CodeForErrno(error, FileOperation::kRemove);
  }
  return kFileOk;
}

int RemoveFile(const std::string& path) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, FileOperation::kRemove);
  }
  return RemoveFile(folder, name);
}

int ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  Folder folder;
  if (int error = LocateFolder(path, folder); error != 0) {
    return CodeForLocate(error, FileOperation::kListFolder);
  }
  if (int error = folder.List(names); error != 0) {
    return CodeForErrno(error, FileOperation::kListFolder);
  }
  return kFileOk;
}

std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  if (name.empty()) return {};
  Folder held;
  if (LocateFolder(folder, held) != 0) return {};
  return held.FindIgnoringCase(name);
}

std::string ResolvePathIgnoringCase(const std::string& path) {
  std::string resolved;
  std::string::size_type start = 0;
  const std::string& held = HeldStartFolderPath();
  Folder current;  // the folder of the part being looked up, while it is reached by descriptor
  if (!held.empty() && path.size() > held.size() && path.compare(0, held.size(), held) == 0 &&
      (held.back() == '/' || path[held.size()] == '/') && LocateFolder(held, current) == 0) {
    resolved = held;
    start = held.back() == '/' ? held.size() : held.size() + 1;
  } else if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  const bool byDescriptor = current.IsOpen();
  bool stillExists = true;  // below a part that does not exist nothing can be found
  while (start <= path.size()) {
    std::string::size_type slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      std::string found;
      if (stillExists && part != "." && part != "..") {
        found = byDescriptor ? (current.IsOpen() ? current.FindIgnoringCase(part) : std::string())
                             : FindIgnoringCase(resolved, part);
      }
      if (found.empty()) {
        found = part;
        if (part != "." && part != "..") stillExists = false;
      }
      if (byDescriptor && stillExists && slash != std::string::npos) {
        Folder next;
        if (current.OpenSubfolder(found, next) != 0) stillExists = false;
        current = std::move(next);
      }
      resolved = JoinPath(resolved, found);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return resolved;
}

}  // namespace mkt
