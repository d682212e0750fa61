/*
 * Names, finds, reads and clears away the recovery copies of classes, with the folder's file names
 * as the only index. A key made from the class path and a stamp of the program run ties a copy's
 * slots and lock together, and the same path later picks out the keys that belong to a class.
 * Callers open the recovery folder first and pass it to the functions that touch files. Listing
 * gives keys, a key gives its newest readable slot, and that slot is then set aside or all slots
 * are removed.
 */
#include "recovery/copy_files.h"

#include <algorithm>
#include <cerrno>

#include "fileaccess/files.h"
#include "fileaccess/rewritable_file.h"
#include "numbers/checksum.h"
#include "storage/class_files.h"

namespace mkt {
namespace {

constexpr char kProgramFolder[] = ".marktally";
constexpr char kNewClassPrefix[] = "new-";
constexpr char kRunMark = '~';  // between a saved class's name and the program run's
constexpr char kLockExtension[] = ".lock";
// CopyKeys matches neither a slot digit nor the lock extension here, so a copy set aside is no
// longer listed.
constexpr char kAsideExtension[] = ".prev";

// The key's part for a saved class: its path in capitals (names differing
// only in case are one class) with anything but letters, digits, "." and
// "-" made "_", and a hash of the path, so two paths never share a copy.
std::string ClassPart(const std::string& relativePath) {
  std::string capitals;
  std::string part;
  for (char ch : relativePath) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    capitals += ch;
    const bool plain =
        (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
    part += plain ? ch : '_';
  }
  // The hash takes the capitals, not the cleaned part: "MATH/A B.GP1" and "MATH/A_B.GP1" both
  // clean to "MATH_A_B.GP1" and differ only in the hash.
  return part + '-' + HexDigits(Fnv1a32(capitals), 8);
}

// The text must be longer than the ending, so a file named just ".lock" yields no empty key.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string RecoveryFolder(const std::string& startFolder) {
  return JoinPath(JoinPath(startFolder, kProgramFolder), std::string(kRecoveryFolderName));
}

int OpenRecoveryFolder(const std::string& startFolder, Folder& program, Folder& recovery) {
  program.Close();
  recovery.Close();
  Folder start;
  int error = LocateFolder(startFolder, start);
  if (error == 0) error = OpenPrivateFolder(start, kProgramFolder, program);
  if (error == 0) error = OpenPrivateFolder(program, std::string(kRecoveryFolderName), recovery);
  if (error == 0) return kFileOk;
  program.Close();
  // Something other than a usable folder stands at the path, such as a link or a file; other
  // errors are reported as a failure to make a folder.
  if (error == ELOOP || error == ENOTDIR || error == EPERM || error == EEXIST) {
    return failure::kPathFileAccess;
  }
  return CodeForErrno(error, FileOperation::kMakeFolder);
}

bool OpenExistingRecoveryFolder(const std::string& startFolder, Folder& recovery) {
  Folder start;
  Folder program;
  // OpenPrivateFolder would make a missing folder, so each level's status is checked before it is
  // opened.
  return LocateFolder(startFolder, start) == 0 && start.Status(kProgramFolder).isFolder &&
         OpenPrivateFolder(start, kProgramFolder, program) == 0 &&
         program.Status(std::string(kRecoveryFolderName)).isFolder &&
         OpenPrivateFolder(program, std::string(kRecoveryFolderName), recovery) == 0;
}

std::string RelativeClassPath(const std::string& startFolder, const std::string& classFileName) {
  // The closing slash keeps a sibling out: with start folder "/srv/marks",
  // "/srv/marks2/MATH/ALG1.GP1" does not match.
  const std::string lead =
      !startFolder.empty() && startFolder.back() == '/' ? startFolder : startFolder + "/";
  if (classFileName.size() <= lead.size() || classFileName.compare(0, lead.size(), lead) != 0) {
    return {};
  }
  return classFileName.substr(lead.size());
}

bool PlainClassPath(const std::string& relativePath) {
  const std::size_t slash = relativePath.find('/');
  if (slash == std::string::npos) return false;
  const std::string subject = relativePath.substr(0, slash);
  // Splits at the first slash, so a deeper path leaves its other slashes in the file part for
  // IsPlainName to judge.
  const std::string file = relativePath.substr(slash + 1);
  return IsPlainName(subject) && IsPlainName(file) && file.size() > 4 &&
         file.compare(file.size() - 4, 3, ".GP") == 0;
}

std::string SlotName(const std::string& key, int slot) {
  return key + "." + std::to_string(slot);
}

std::string LockName(const std::string& key) {
  return key + kLockExtension;
}

std::string NewCopyKey(const Folder& recovery, const std::string& relativePath) {
  const std::string stamp = ProcessStamp();
  // A copy begun again within the second, by this run or another, gets a
  // number after the stamp.
  const std::string base =
      relativePath.empty() ? kNewClassPrefix + stamp : ClassPart(relativePath) + kRunMark + stamp;
  std::string key = base;
  // Tries the bare base first, then base-2, base-3 and so on.
  for (int n = 2; recovery.Status(SlotName(key, 0)).exists || recovery.Status(LockName(key)).exists;
       ++n) {
    key = base + "-" + std::to_string(n);
  }
  return key;
}

bool KeyFits(const std::string& key, const std::string& relativePath) {
  if (relativePath.empty()) return key.rfind(kNewClassPrefix, 0) == 0;
  // A key from any run fits, as the stamp after the mark is not compared. ClassPart turns "~" into
  // "_" and has no small letters, so it can't run past the mark or look like "new-".
  return key.rfind(ClassPart(relativePath) + kRunMark, 0) == 0;
}

std::vector<std::string> CopyKeys(const Folder& recovery) {
  std::vector<std::string> names;
  std::vector<std::string> keys;
  if (recovery.List(names) != 0) return keys;
  for (const std::string& name : names) {
    // Reads a single digit after the dot, which holds only while there are at most ten slots.
    if (name.size() > 2 && name[name.size() - 2] == '.' && name.back() >= '0' &&
        name.back() < '0' + kRecoverySlots) {
      keys.push_back(name.substr(0, name.size() - 2));
    } else if (EndsWith(name, kLockExtension)) {
      keys.push_back(name.substr(0, name.size() - (sizeof kLockExtension - 1)));
    }
  }
  // Sorting brings equal keys together, which unique needs to drop the repeats from several slots
  // and a lock.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

int ReadNewestSlot(const Folder& recovery, const std::string& key, RecoveryCopy& newest) {
  int best = -1;
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    std::string bytes;
    RecoveryCopy copy;
    if (ReadWholeFile(recovery, SlotName(key, slot), bytes) != kFileOk) continue;
    if (!ReadRecoveryCopy(bytes, copy)) continue;
    // Slots are written in turn, so the sequence decides, not the slot number: 7, 8, 6 gives slot
    // 1. Unreadable slots are passed over, and newest stays untouched when none can be read.
    if (best < 0 || copy.sequence > newest.sequence) {
      newest = std::move(copy);
      best = slot;
    }
  }
  return best;
}

void SetCopyAside(const Folder& recovery, const std::string& key, int slot) {
  for (int other = 0; other < kRecoverySlots; ++other) {
    if (other != slot) static_cast<void>(recovery.Remove(SlotName(key, other)));
  }
  static_cast<void>(recovery.Rename(SlotName(key, slot), key + kAsideExtension));
}

// Leaves the key's lock and any copy set aside in place.
void RemoveSlots(const Folder& recovery, const std::string& key) {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    static_cast<void>(recovery.Remove(SlotName(key, slot)));
  }
}

}  // namespace mkt
