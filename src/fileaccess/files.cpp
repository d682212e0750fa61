#include "fileaccess/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "fileaccess/folder.h"

namespace mkt {

namespace {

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
  if (error == ELOOP || error == ENOTDIR || error == EXDEV) {
    return FailedWithReason(failure::kPathFileAccess, "a folder of the path is no real folder");
  }
  if (error == ENOENT) return FailedWithReason(failure::kPathNotFound, SystemReasonText(ENOENT));
  return CodeForErrno(error, operation);
}

constexpr char kNotRegular[] = "not a regular file";

// The one way to a path's file: its folder is reached (from the held start
// folder where it lies below it), then call(folder, name) does the work; a
// folder that cannot be reached is the operation's code for that.
template <typename Call>
int AtPath(const std::string& path, FileOperation operation, Call&& call) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return CodeForLocate(error, operation);
  }
  return call(folder, name);
}

// The same for a folder itself: call(folder).
template <typename Call>
int AtFolder(const std::string& path, FileOperation operation, Call&& call) {
  Folder folder;
  if (int error = LocateFolder(path, folder); error != 0) return CodeForLocate(error, operation);
  return call(folder);
}

// Opens a regular file for reading. O_NOFOLLOW refuses a link in the last
// part, O_NONBLOCK keeps a FIFO from waiting for a writer, and fstat refuses
// whatever is not a regular file.
int OpenPlainFile(const Folder& folder, const std::string& name, int& fd) {
  fd = folder.OpenAt(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP || error == ENXIO) {
      return FailedWithReason(failure::kPathFileAccess,
                              error == ELOOP ? "a symbolic link" : kNotRegular);
    }
    return CodeForErrno(error, FileOperation::kOpenForReading);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool isFolder = S_ISDIR(info.st_mode);
    ::close(fd);
    fd = -1;
    return FailedWithReason(failure::kPathFileAccess,
                            isFolder ? SystemReasonText(EISDIR) : kNotRegular);
  }
  return kFileOk;
}

// A name that exists and is anything but a regular file is never replaced.
bool OddEntry(const Folder& folder, const std::string& name) {
  const FileStatus status = folder.Status(name);
  return status.exists && !status.isFile;
}

int OddEntryCode(const Folder& folder, const std::string& name) {
  return FailedWithReason(failure::kPathFileAccess,
                          folder.Status(name).isFolder ? SystemReasonText(EISDIR) : kNotRegular);
}

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary files staged for path: ".mkt+" + its file name + "+" + six
// characters. "+" is no character of a DOS name, so no file of the teacher's
// looks like one.
std::string StagedFilePrefix(const std::string& path) {
  return ".mkt+" + BaseNameOf(path) + "+";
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
  return folder.Status(name);
}

FileStatus StatusOf(const std::string& path) {
  FileStatus status;
  if (path.empty()) return status;
  static_cast<void>(AtPath(path, FileOperation::kOpenForReading,
                           [&](const Folder& folder, const std::string& name) {
                             status = StatusOf(folder, name);
                             return kFileOk;
                           }));
  return status;
}

std::int64_t FileSizeOf(const std::string& fileName) {
  std::string path = ResolvePathIgnoringCase(fileName);
  const std::string name = BaseNameOf(path);
  if (name.empty() || name[0] == '.') return 0;
  FileStatus status = StatusOf(path);
  return status.isFile ? status.size : 0;
}

namespace {

int ReadAt(const Folder& folder, const std::string& name, std::int64_t offset, std::size_t count,
           std::string& bytes) {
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

}  // namespace

int ReadBytesAt(const std::string& path, std::int64_t offset, std::size_t count,
                std::string& bytes) {
  bytes.clear();
  return AtPath(path, FileOperation::kOpenForReading,
                [&](const Folder& folder, const std::string& name) {
                  return ReadAt(folder, name, offset, count, bytes);
                });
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
  // Read straight into the text, sized for the file as it is now and a byte
  // more to meet its end; one that grows meanwhile is read on.
  std::string content(
      static_cast<std::size_t>(std::clamp<std::int64_t>(info.st_size, 0, kReadBound)) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() * 2);
    ssize_t n = ::read(file.Get(), content.data() + filled, content.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kRead);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    // A file that keeps growing is not read to its end.
    if (static_cast<std::int64_t>(filled) > kReadBound) return failure::kReadPastEnd;
  }
  content.resize(filled);
  bytes = std::move(content);
  return kFileOk;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  return AtPath(path, FileOperation::kOpenForReading,
                [&](const Folder& folder, const std::string& name) {
                  return ReadWholeFile(folder, name, bytes);
                });
}

int StageFile(const Folder& folder, const std::string& name, const std::string& bytes,
              std::string& staged) {
  if (OddEntry(folder, name)) return OddEntryCode(folder, name);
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
  const FileStatus old = folder.Status(name);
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

int CommitStagedFile(const Folder& folder, const std::string& staged, const std::string& name,
                     bool syncFolder) {
  if (OddEntry(folder, name)) {
    static_cast<void>(folder.Remove(staged));
    return OddEntryCode(folder, name);
  }
  if (int error = folder.Rename(staged, name); error != 0) {
    static_cast<void>(folder.Remove(staged));
    return CodeForErrno(error, FileOperation::kRename);
  }
  // Make the rename itself durable; a folder that cannot be synced is no failure.
  if (syncFolder) static_cast<void>(folder.Sync());
  return kFileOk;
}

int SyncFolder(const std::string& path) {
  return AtFolder(path, FileOperation::kWrite, [](const Folder& folder) {
    const int error = folder.Sync();
    return error == 0 ? kFileOk : CodeForErrno(error, FileOperation::kWrite);
  });
}

bool IsStagedFileFor(const std::string& name, const std::string& path) {
  const std::string prefix = StagedFilePrefix(path);
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

void DiscardStagedFile(const Folder& folder, const std::string& staged) {
  if (!staged.empty()) static_cast<void>(folder.Remove(staged));
}

void RemoveStaleStagedFiles(const Folder& folder, const std::string& name) {
  std::vector<std::string> names;
  if (folder.List(names) != 0) return;
  for (const std::string& entry : names) {
    if (IsStagedFileFor(entry, name)) static_cast<void>(folder.Remove(entry));
  }
}

int WriteFileAtomically(const Folder& folder, const std::string& name, const std::string& bytes) {
  std::string staged;
  if (int code = StageFile(folder, name, bytes, staged); code != kFileOk) return code;
  return CommitStagedFile(folder, staged, name);
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  return AtPath(path, FileOperation::kCreate, [&](const Folder& folder, const std::string& name) {
    return WriteFileAtomically(folder, name, bytes);
  });
}

int MakeFolder(const std::string& path) {
  return AtPath(path, FileOperation::kMakeFolder,
                [](const Folder& folder, const std::string& name) {
                  const int error = folder.MakeFolder(name, 0777);
                  if (error == 0) {
                    // A class saved into the new folder must not vanish with it in a power cut.
                    static_cast<void>(folder.Sync());
                    return kFileOk;
                  }
                  if (error == EEXIST && folder.Status(name).isFolder) return kFileOk;
                  return CodeForErrno(error, FileOperation::kMakeFolder);
                });
}

int RemoveFile(const Folder& folder, const std::string& name) {
  if (int error = folder.Remove(name); error != 0) {
    return CodeForErrno(error, FileOperation::kRemove);
  }
  return kFileOk;
}

int RemoveFile(const std::string& path) {
  return AtPath(path, FileOperation::kRemove, [](const Folder& folder, const std::string& name) {
    return RemoveFile(folder, name);
  });
}

int ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  return AtFolder(path, FileOperation::kListFolder, [&](const Folder& folder) {
    const int error = folder.List(names);
    return error == 0 ? kFileOk : CodeForErrno(error, FileOperation::kListFolder);
  });
}

}  // namespace mkt
