#include "fileaccess/named_file.h"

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

}  // namespace mkt
