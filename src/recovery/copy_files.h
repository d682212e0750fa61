#pragma once
// The recovery folder and the files of the copies in it, all reached through
// the folder held. For a class at MATH/ALG1.GP1 in the program run
// <process>-<time>, the copy's key is "MATH_ALG1.GP1-<hash>~<process>-<time>"
// ("new-<process>-<time>" for a class never saved); its files are the key and
// ".0" to ".2" (the copy, written to in turn), ".lock" (held while a program
// writes the copy) and ".prev" (a copy the teacher chose not to recover).
// Each run's copy has a key of its own: no copy ever takes the place of
// another.

#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/folder.h"
#include "recovery/recovery_format.h"

namespace mkt {

inline constexpr int kRecoverySlots = 3;
// The recovery folder's name in the program's folder.
inline constexpr std::string_view kRecoveryFolderName = "recovery";

// "<start folder>/.marktally/recovery".
std::string RecoveryFolder(const std::string& startFolder);
// Makes or opens ".marktally" and its "recovery" folder, each the user's
// alone (0700 whatever the umask; an existing one that is a link, another
// user's or open to others is refused), and holds both. 0 or a failure code.
[[nodiscard]] int OpenRecoveryFolder(const std::string& startFolder, Folder& program,
                                     Folder& recovery);
// The same for a recovery folder that is there already: false when it is
// missing or not the user's alone (copies in a folder others could write
// to may not be the teacher's). Nothing is made.
bool OpenExistingRecoveryFolder(const std::string& startFolder, Folder& recovery);

// The class file below the start folder ("MATH/ALG1.GP1"); empty for a
// class never saved (no file name) or one outside it.
std::string RelativeClassPath(const std::string& startFolder, const std::string& classFileName);
// A class path from a copy is used only in the form the program writes:
// subject folder and class file, both plain names.
bool PlainClassPath(const std::string& relativePath);

std::string SlotName(const std::string& key, int slot);
std::string LockName(const std::string& key);
// This program run's key for the class: one that no file in the folder has.
std::string NewCopyKey(const Folder& recovery, const std::string& relativePath);
// The key is one of the class's (a never-saved class's for an empty path).
bool KeyFits(const std::string& key, const std::string& relativePath);
// The keys of the copies in the folder, each once, in order: those of slots,
// and of lock files a program left without slots (to be cleared away).
std::vector<std::string> CopyKeys(const Folder& recovery);

// The newest whole copy among the slots of key: its slot, or -1.
int ReadNewestSlot(const Folder& recovery, const std::string& key, RecoveryCopy& newest);
// The copy in the slot becomes the class's previous copy; the other slots go
// first, so a program killed meanwhile leaves that copy to be offered again.
void SetCopyAside(const Folder& recovery, const std::string& key, int slot);
void RemoveSlots(const Folder& recovery, const std::string& key);

}  // namespace mkt
