#pragma once
// One running program per class. A program holds the class it has loaded or
// saved until it loads or saves another one or ends; a second program that
// wants the same class (to load it or to save over it) is told so and does
// nothing to it. The lock belongs to the open lock file, so a program that is
// killed or crashes holds nothing.

#include <string>

#include "fileaccess/file_lock.h"

namespace mkt {

// The lock file of a class, beside it: ".mkt+lock+" and the class file's name
// in capitals (names differing only in case are one class). The "+" keeps it
// apart from any class or teacher's file; it is left in place, empty.
std::string ClassLockPath(const std::string& classPath);

// The lock of one class, taken for a load or save that may still fail.
// Destroyed without Keep, it lets the class go again (unless the program
// already held it before).
class ClassLock {
 public:
  // Takes the class when nobody else holds it; held is the program's lock
  // on the class it last loaded or saved.
  ClassLock(FileLock& held, const std::string& classPath);
  ClassLock(const ClassLock&) = delete;
  ClassLock& operator=(const ClassLock&) = delete;

  // False when another program holds the class; nothing may be read or
  // written then. A folder where no lock file can be made (read-only) allows
  // the class without a lock: nothing can be saved there either.
  bool Allowed() const { return allowed_; }
  // The load or save worked: the program holds this class from now on and
  // lets go of the one it held before.
  void Keep();

 private:
  FileLock& held_;
  FileLock taken_;
  bool allowed_ = false;
  bool alreadyHeld_ = false;
};

// The class as the teacher typed it: the file name without its extension.
std::string ClassNameOf(const std::string& classPath);

}  // namespace mkt
