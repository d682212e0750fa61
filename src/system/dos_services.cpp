/*
 * Tells the program its current folder and the size of a visible regular file.
 */
#include "system/dos_services.h"

#include "fileaccess/files.h"

namespace mkt {

void CurrentDriveAndFolder(std::string& drive, std::string& folder) {
  drive.clear();
  // A separate string, so that a failed lookup cannot touch folder.
  std::string current;
  if (CurrentFolder(current)) folder = current;
}

std::int64_t FileSizeOf(const std::string& fileName) {
  std::string path = ResolvePathIgnoringCase(fileName);
  const std::string name = BaseNameOf(path);
  if (name.empty() || name[0] == '.') return 0;
  FileStatus status = StatusOf(path);
  return status.isFile ? status.size : 0;
}

}  // namespace mkt
