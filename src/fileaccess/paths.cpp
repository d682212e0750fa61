/*
 * Splits and joins path texts and finds entries whose names differ only in letter case.
 * ResolvePathIgnoringCase takes a path part by part, looks each up in the folder reached so far
 * and adds the name found, or the part as typed, to its result. Below the held start folder it
 * goes from one open folder to the next by descriptor; elsewhere each lookup starts from the path
 * text built so far.
 */
#include "fileaccess/paths.h"

#include <unistd.h>

#include <climits>
#include <utility>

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

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

void CurrentDriveAndFolder(std::string& drive, std::string& folder) {
  drive.clear();
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) folder = buffer;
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
  // The character at the prefix's end matters: with "/home/a" held, "/home/ab/X" begins with the
  // same text but does not lie below it.
  if (!held.empty() && path.size() > held.size() && path.compare(0, held.size(), held) == 0 &&
      (held.back() == '/' || path[held.size()] == '/') && LocateFolder(held, current) == 0) {
    resolved = held;
    start = held.back() == '/' ? held.size() : held.size() + 1;
  } else if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  // Taken once, since current may stop being open on the way: a walk begun by descriptor then
  // finds nothing more and does not change over to path texts.
  const bool byDescriptor = current.IsOpen();
  bool stillExists = true;  // below a part that does not exist nothing can be found
  while (start <= path.size()) {
    std::string::size_type slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Doubled and closing slashes give empty parts, which are dropped: "a//b/" is walked as "a",
    // then "b".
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
      // The last part is not opened, as it may be a file.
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
