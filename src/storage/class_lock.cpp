#include "storage/class_lock.h"

#include "codepage/letters.h"
#include "fileaccess/files.h"

namespace mkt {
std::string ClassLockPath(const std::string& classPath) {
  const std::string name = BaseNameOf(classPath);
  // The folder as the path gives it, its "/" included.
  const std::string folder = classPath.substr(0, classPath.size() - name.size());
  return folder + ".mkt+lock+" + UpperAscii(name);
}

std::string ClassNameOf(const std::string& classPath) {
  const std::string name = BaseNameOf(classPath);
  return name.substr(0, name.find_last_of('.'));
}

ClassLock::ClassLock(FileLock& held, const std::string& classPath) : held_(held) {
  const std::string lockPath = ClassLockPath(classPath);
  if (held.Held() && held.Path() == lockPath) {
    allowed_ = true;
    alreadyHeld_ = true;
    return;
  }
  allowed_ = TryLockFile(lockPath, taken_) != kLockHeldByOther;
}

void ClassLock::Keep() {
  if (!allowed_ || alreadyHeld_) return;
  // Without a lock file the program holds nothing, and not the old class either.
  held_ = std::move(taken_);
  alreadyHeld_ = true;
}

}  // namespace mkt
