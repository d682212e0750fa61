/*
 * Keeps one file open and writes it over or adds to it, with size_ as the end of the content and
 * fileSize_ as the file's length with the room made ready after it. Sync flushes and then has
 * MapTail map the pages from the content's end, and Append copies into them while they have room,
 * else it calls pwrite. Rewrite drops the mapping first, so appends are calls again until the next
 * Sync or MapTail.
 */
#include "fileaccess/rewritable_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

namespace mkt {
namespace {

// The pages mapped after a flush: more than the records of a pause's typing.
constexpr long long kTailBytes = 16 * 1024;

}  // namespace

RewritableFile::~RewritableFile() {
  Close();
}

// The descriptor and the mapping are taken out of other, so its destructor neither closes nor
// unmaps what this object now owns.
RewritableFile::RewritableFile(RewritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      fileSize_(other.fileSize_),
      tail_(std::exchange(other.tail_, nullptr)),
      tailStart_(other.tailStart_) {}

RewritableFile& RewritableFile::operator=(RewritableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    fileSize_ = other.fileSize_;
    tail_ = std::exchange(other.tail_, nullptr);
    tailStart_ = other.tailStart_;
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
  // A file that already holds bytes keeps them: an Append before any Rewrite goes after them.
  size_ = fileSize_ = info.st_size;
  return kFileOk;
}

int RewritableFile::Rewrite(const std::vector<std::string_view>& pieces) {
  if (fd_ < 0) return failure::kBadFileName;
  // Must come before the file is cut shorter: a store into a mapped page that lies wholly past the
  // file's end raises SIGBUS.
  Unmap();
  std::vector<iovec> parts;
  parts.reserve(pieces.size());
  long long size = 0;
  for (std::string_view piece : pieces) {
    // An empty last piece would never be stepped over below, as that loop runs only while written
    // bytes are left, and the outer loop would not end.
    if (piece.empty()) continue;
    parts.push_back({const_cast<char*>(piece.data()), piece.size()});
    size += static_cast<long long>(piece.size());
  }
  std::size_t first = 0;
  long long done = 0;
  while (first < parts.size()) {
    // The system takes at most IOV_MAX pieces a call; with 1024 of them, 2500 pieces need three
    // calls or more.
    const int count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
    const ssize_t written = ::pwritev(fd_, parts.data() + first, count, static_cast<off_t>(done));
    if (written < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kWrite);
    }
    done += written;
    // Steps over what went out, part of a piece included.
    for (auto left = static_cast<std::size_t>(written); left > 0 && first < parts.size();) {
      // With pieces of 10 and 20 bytes and 15 written, the first is passed and the second starts 5
      // bytes further on with 15 left.
      const std::size_t step = std::min(left, parts[first].iov_len);
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + step;
      parts[first].iov_len -= step;
      left -= step;
      if (parts[first].iov_len == 0) ++first;
    }
  }
  // Measured against fileSize_, not size_, so the room MapTail added is cut off too.
  if (size < fileSize_ && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return CodeForErrno(errno, FileOperation::kWrite);
  }
  size_ = fileSize_ = size;
  return kFileOk;
}

int RewritableFile::Append(std::string_view bytes) {
  if (fd_ < 0) return failure::kBadFileName;
  const auto length = static_cast<long long>(bytes.size());
  // With 4096-byte pages and size_ at 5000, the mapping covers 4096 to 20480, so up to 15480 more
  // bytes fit. A longer append goes whole to pwrite.
  if (tail_ != nullptr && size_ >= tailStart_ && size_ + length <= tailStart_ + kTailBytes) {
    std::memcpy(tail_ + (size_ - tailStart_), bytes.data(), bytes.size());
    size_ += length;
    return kFileOk;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // size_ moves only after the last byte is out, so after a failure the next append starts at
    // the same place.
    const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(size_ + static_cast<long long>(done)));
    if (written < 0) {
      if (errno == EINTR) continue;
      return CodeForErrno(errno, FileOperation::kWrite);
    }
    done += static_cast<std::size_t>(written);
  }
  size_ += static_cast<long long>(done);
  fileSize_ = std::max(fileSize_, size_);
  return kFileOk;
}

int RewritableFile::Sync() {
  if (fd_ < 0) return failure::kBadFileName;
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return CodeForErrno(errno, FileOperation::kWrite);
  }
  // A mapping that fails is not reported: the flush itself succeeded, and Append still has pwrite.
  MapTail();
  return kFileOk;
}

void RewritableFile::MapTail() {
  if (fd_ < 0) return;
  const long long page = ::sysconf(_SC_PAGESIZE);
  // mmap needs an offset on a page boundary, so the start is rounded down: 5000 becomes 4096.
  const long long start = size_ / page * page;
  // While the end is still in the first mapped page the mapping is kept; once it has passed into a
  // later page, a new one is made from there.
  if (tail_ != nullptr && start == tailStart_) {
    Touch();
    return;
  }
  Unmap();
  if (::fallocate(fd_, 0, static_cast<off_t>(start), static_cast<off_t>(kTailBytes)) != 0) return;
  // Counted before mmap is tried, since the file has grown even if the mapping then fails.
  fileSize_ = std::max(fileSize_, start + kTailBytes);
  void* mapped = ::mmap(nullptr, kTailBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                        static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return;
  tail_ = static_cast<char*>(mapped);
  tailStart_ = start;
  Touch();
}

// The page the next append goes to, written as it is: mapped for writing
// now, not at that append. A flush leaves it so again.
void RewritableFile::Touch() {
  // Without volatile the compiler could drop a store that changes nothing.
  volatile char* const next = tail_ + (size_ - tailStart_);
  *next = *next;
}

void RewritableFile::Unmap() {
  if (tail_ != nullptr) ::munmap(tail_, kTailBytes);
  tail_ = nullptr;
}

void RewritableFile::Close() {
  Unmap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = fileSize_ = 0;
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
  // Process 412 at second 1700000000 gives "412-1700000000", which can stand in a file name.
  return std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr));
}

}  // namespace mkt
