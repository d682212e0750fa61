/*
 * Tells devices, pipes and sockets from files by their mode, and writes a whole text to one
 * through a descriptor opened just for that.
 */
#include "fileaccess/stream_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileaccess/files.h"

namespace mkt {

bool IsStreamTarget(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

int WriteToStream(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CodeForErrno(errno, FileOperation::kCreate);
  struct stat status {};
  // Asked of the open descriptor, so the answer holds for the very thing written to, whatever the
  // path names by now.
  if (fstat(fd, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    close(fd);
    return CodeForErrno(EINVAL, FileOperation::kWrite);
  }
  std::size_t done = 0;
  int code = kFileOk;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as EIO; trying again could go on forever.
    if (written <= 0) {
      code = CodeForErrno(written < 0 ? errno : EIO, FileOperation::kWrite);
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  // An earlier write failure is kept over one from close.
  if (close(fd) != 0 && code == kFileOk && errno != EINTR) {
    code = CodeForErrno(errno, FileOperation::kWrite);
  }
  return code;
}

}  // namespace mkt
