#include "storage/class_lock.h"

#include "fileaccess/files.h"

namespace mkt {
namespace {

std::string Capitals(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string ClassLockPath(const std::string& classPath) {
  const std::string::size_type slash = classPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : classPath.substr(0, slash + 1);
  return folder + ".mkt+lock+" + Capitals(BaseNameOf(classPath));
}

std::string ClassNameOf(const std::string& classPath) {
  const std::string name = BaseNameOf(classPath);
  return name.substr(0, name.find_last_of('.'));
}

bool HeldByAnotherProgram(const FileLock& held, const std::string& classPath) {
  const std::string lockPath = ClassLockPath(classPath);
  if (held.Held() && held.Path() == lockPath) return false;
  return FileLockedByOther(lockPath);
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
