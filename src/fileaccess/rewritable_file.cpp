#include "fileaccess/rewritable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

namespace mkt {

RewritableFile::~RewritableFile() {
  Close();
}

RewritableFile::RewritableFile(RewritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RewritableFile& RewritableFile::operator=(RewritableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

int RewritableFile::Open(const std::string& path) {
  Close();
  Folder folder;
  std::string name;
  if (int error = LocateFile(path, folder, name); error != 0) {
    return error == ENOENT ? failure::kPathNotFound : failure::kPathFileAccess;
  }
  const int fd = OpenPrivateFile(folder, name);
  if (fd < 0) {
    return errno == ELOOP || errno == EPERM ? failure::kPathFileAccess
                                            : CodeForErrno(errno, FileOperation::kCreate);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failure::kPathFileAccess;
  }
  fd_ = fd;
  size_ = info.st_size;
  return kFileOk;
}

int RewritableFile::Rewrite(const std::vector<std::string_view>& pieces) {
  if (fd_ < 0) return failure::kBadFileName;
  std::vector<iovec> parts;
  parts.reserve(pieces.size());
  long long size = 0;
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    parts.push_back({const_cast<char*>(piece.data()), piece.size()});
    size += static_cast<long long>(piece.size());
  }
  std::size_t first = 0;
  long long done = 0;
  while (first < parts.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
    const ssize_t written = ::pwritev(fd_, parts.data() + first, count, static_cast<off_t>(done));
    if (written < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kWrite);
    }
    done += written;
    // Steps over what went out, part of a piece included.
    for (auto left = static_cast<std::size_t>(written); left > 0 && first < parts.size();) {
      const std::size_t step = std::min(left, parts[first].iov_len);
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + step;
      parts[first].iov_len -= step;
      left -= step;
      if (parts[first].iov_len == 0) ++first;
    }
  }
  if (size < size_ && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return CodeForErrno(errno, FileOperation::kWrite);
  }
  size_ = size;
  return kFileOk;
}

int RewritableFile::Append(std::string_view bytes) {
  if (fd_ < 0) return failure::kBadFileName;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(size_ + static_cast<long long>(done)));
    if (written < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kWrite);
    }
    done += static_cast<std::size_t>(written);
  }
  size_ += static_cast<long long>(done);
  return kFileOk;
}

int RewritableFile::Sync() {
  if (fd_ < 0) return failure::kBadFileName;
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return CodeForErrno(errno, FileOperation::kWrite);
  }
  return kFileOk;
}

void RewritableFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

int RenameFile(const std::string& from, const std::string& to) {
  Folder fromFolder;
  Folder toFolder;
  std::string fromName;
  std::string toName;
  if (LocateFile(from, fromFolder, fromName) != 0 || LocateFile(to, toFolder, toName) != 0) {
    return failure::kPathNotFound;
  }
  if (::renameat(fromFolder.Descriptor(), fromName.c_str(), toFolder.Descriptor(),
                 toName.c_str()) != 0) {
    return CodeForErrno(errno, FileOperation::kRename);
  }
  return kFileOk;
}

std::string ModifiedTimeText(const std::string& path) {
  Folder folder;
  std::string name;
  if (LocateFile(path, folder, name) != 0) return {};
  const FileStatus status = folder.Status(name);
  if (!status.exists) return {};
  const auto modified = static_cast<std::time_t>(status.modified);
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local) == 0) return {};
  return text;
}

long long ModifiedTimeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

std::string ProcessStamp() {
  return std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr));
}

}  // namespace mkt
