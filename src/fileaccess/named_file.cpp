#include "fileaccess/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

namespace mkt {
namespace {

// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;

// The text a link holds, or an errno.
int LinkTarget(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) >= sizeof buffer) return ENAMETOOLONG;
  target.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

// The folder a name is opened in, for the read and the write.
int OpenPlace(const std::string& path, Folder& folder, std::string& name) {
  std::string folderPath;
  if (int error = PlaceOfNamedFile(path, folderPath, name); error != 0) return error;
  return folder.OpenPath(folderPath);
}

}  // namespace

bool RealFolderPath(const std::string& path, std::string& real) {
  char* resolved = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  real = resolved;
  std::free(resolved);
  return true;
}

int PlaceOfNamedFile(const std::string& path, std::string& folder, std::string& name) {
  std::string at = path;
  while (at.size() > 1 && at.back() == '/') at.pop_back();
  if (at.empty()) return ENOENT;
  struct stat info {};
  bool exists = false;
  for (int links = 0;; ++links) {
    exists = ::lstat(at.c_str(), &info) == 0;
    if (!exists || !S_ISLNK(info.st_mode)) break;
    if (links == kMostLinks) return ELOOP;
    std::string target;
    if (int error = LinkTarget(at, target); error != 0) return error;
    if (target.empty()) return ENOENT;
    at = target[0] == '/' ? target : JoinPath(FolderOf(at), target);
  }
  name = BaseNameOf(at);
  if ((exists && S_ISDIR(info.st_mode)) || name.empty() || name == "." || name == "..") {
    return EISDIR;
  }
  if (!RealFolderPath(FolderOf(at), folder)) return errno;
  return 0;
}

int ReadNamedFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  Folder folder;
  std::string name;
  if (int error = OpenPlace(path, folder, name); error != 0) {
    return CodeForErrno(error, FileOperation::kOpenForReading, path);
  }
  return ReadWholeFile(folder, name, bytes);
}

int WriteNamedFile(const std::string& path, const std::string& bytes) {
  Folder folder;
  std::string name;
  if (int error = OpenPlace(path, folder, name); error != 0) {
    return CodeForErrno(error, FileOperation::kCreate, path);
  }
  return WriteFileAtomically(folder, name, bytes);
}

bool IsStreamTarget(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

int WriteToStream(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CodeForErrno(errno, FileOperation::kCreate);
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    close(fd);
    return CodeForErrno(EINVAL, FileOperation::kWrite);
  }
  std::size_t done = 0;
  int code = kFileOk;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      code = CodeForErrno(written < 0 ? errno : EIO, FileOperation::kWrite);
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  if (close(fd) != 0 && code == kFileOk && errno != EINTR) {
    code = CodeForErrno(errno, FileOperation::kWrite);
  }
  return code;
}

}  // namespace mkt
