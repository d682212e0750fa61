#include "files/class_lock.h"

#include "codepage/letters.h"
#include "fileaccess/files.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

// The class as the teacher typed it: the file name without its extension.
std::string ClassNameOf(const std::string& path) {
  const std::string name = BaseNameOf(path);
  return name.substr(0, name.find_last_of('.'));
}

}  // namespace

std::string ClassLockPath(const std::string& classPath) {
  const std::string name = BaseNameOf(classPath);
  // The folder as the path gives it, its "/" included.
  const std::string folder = classPath.substr(0, classPath.size() - name.size());
  return folder + ".mkt+lock+" + UpperAscii(name);
}

ClassLock::ClassLock(Program& program, const std::string& classPath) : program_(program) {
  const std::string lockPath = ClassLockPath(classPath);
  if (program.classLock.Held() && program.classLock.Path() == lockPath) {
    allowed_ = true;
    alreadyHeld_ = true;
    return;
  }
  allowed_ = TryLockFile(lockPath, taken_) != kLockHeldByOther;
}

void ClassLock::Keep() {
  if (!allowed_ || alreadyHeld_) return;
  // Without a lock file the program holds nothing, and not the old class either.
  program_.classLock = std::move(taken_);
  alreadyHeld_ = true;
}

void TellClassInUse(Program& program, const std::string& classPath) {
  ShowProblem(program.console, program.settings.colors, problem::kInUseElsewhere,
              ClassNameOf(classPath));
}

}  // namespace mkt
