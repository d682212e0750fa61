#include "system/dos_services.h"

#include "fileaccess/files.h"

namespace mkt {

void CurrentDriveAndFolder(std::string& drive, std::string& folder) {
  drive.clear();
  std::string current;
  if (CurrentFolder(current)) folder = current;
}

std::int64_t FileSizeOf(const std::string& fileName) {
  std::string path = ResolvePathIgnoringCase(fileName);
  std::string::size_type slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name[0] == '.') return 0;
  FileStatus status = StatusOf(path);
  return status.isFile ? status.size : 0;
}

}  // namespace mkt
