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

int RewritableFile::Open(const Folder& folder, const std::string& name) {
  Close();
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

std::string ModifiedTimeText(const Folder& folder, const std::string& name) {
  const FileStatus status = folder.Status(name);
  if (!status.exists) return {};
  const auto modified = static_cast<std::time_t>(status.modified);
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local) == 0) return {};
  return text;
}

std::string ProcessStamp() {
  return std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr));
}

}  // namespace mkt
