/*
 * Checks that a path lies below a root, then walks its parts in order and returns the first that
 * is not a plain folder or, at the end, a plain file. From the held start folder each name is
 * looked up in the open folder before it; from another root the path grows as text and lstat is
 * asked at each step.
 */
#include "fileaccess/plain_path.h"

#include <sys/stat.h>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

namespace mkt {

std::string FirstOddPart(const std::string& root, const std::string& path) {
  const std::string base =
      root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
  const std::string lead = base == "/" ? base : base + "/";
  // A path that is the root itself also comes back whole, as it names nothing below it.
  if (path.size() <= lead.size() || path.compare(0, lead.size(), lead) != 0) return path;
  std::string::size_type start = lead.size();
  Folder current;
  if (base == HeldStartFolderPath() || lead == HeldStartFolderPath()) {
    // Below the held start folder: one name at a time from its descriptor.
    if (LocateFolder(base, current) != 0) return path;
    for (;;) {
      const std::string::size_type slash = path.find('/', start);
      const bool last = slash == std::string::npos;
      std::string part = path.substr(start, last ? std::string::npos : slash - start);
      // The root was compared as text only, so a ".." after it could still climb out again.
      if (part.empty() || part == "." || part == "..") return path;
      const FileStatus status = current.Status(part);
      if (!status.exists) return {};  // missing: nothing lies below it
      if (last) return status.isFile ? std::string() : part;
      Folder next;
      if (!status.isFolder || current.OpenSubfolder(part, next) != 0) return part;
      current = std::move(next);
      start = slash + 1;
    }
  }
  std::string walked = base;
  for (;;) {
    const std::string::size_type slash = path.find('/', start);
    const bool last = slash == std::string::npos;
    std::string part = path.substr(start, last ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return path;
    walked = JoinPath(walked, part);
    struct stat info {};
    // lstat describes a link itself, not its target, so a link to a folder fails the S_ISDIR test
    // below.
    if (::lstat(walked.c_str(), &info) != 0) return {};  // missing: nothing lies below it
    if (last) return S_ISREG(info.st_mode) ? std::string() : part;
    if (!S_ISDIR(info.st_mode)) return part;
    start = slash + 1;
  }
}

}  // namespace mkt
