#include "files/recovery.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "codepage/letters.h"
#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "files/class_format.h"
#include "files/class_lock.h"
#include "files/load_save.h"
#include "files/recovery_changes.h"
#include "files/recovery_format.h"
#include "grading/grade_computation.h"
#include "ui/line_editor.h"

namespace mkt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNewClassPrefix[] = "new-";

std::string CopyFilePath(const Program& program, const std::string& key,
                         const std::string& extension) {
  return JoinPath(RecoveryFolder(program), key + extension);
}

std::string SlotPath(const Program& program, const std::string& key, int slot) {
  return CopyFilePath(program, key, "." + std::to_string(slot));
}

// The class file below the start folder ("MATH/ALG1.GP1"); empty for a class
// never saved.
std::string RelativeClassPath(const Program& program) {
  const std::string& start = program.settings.startFolder;
  const std::string lead = !start.empty() && start.back() == '/' ? start : start + "/";
  const std::string& name = program.currentFileName;
  if (name.size() <= lead.size() || name.compare(0, lead.size(), lead) != 0) return {};
  return name.substr(lead.size());
}

// The copy's name for a saved class: its path in capitals (names differing
// only in case are one class) with anything but letters, digits, "." and
// "-" made "_", and a hash of the path, so two paths never share a copy.
std::string KeyOf(const std::string& relativePath) {
  std::string key;
  std::uint32_t hash = 0x811C9DC5u;
  for (const char typed : relativePath) {
    const char ch = UpperAscii(typed);
    hash = (hash ^ static_cast<unsigned char>(ch)) * 0x01000193u;
    const bool plain =
        (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
    key += plain ? ch : '_';
  }
  static const char kHex[] = "0123456789abcdef";
  key += '-';
  for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(hash >> shift) & 0xF];
  return key;
}

bool KeyFits(const std::string& key, const std::string& relativePath) {
  if (relativePath.empty()) return key.rfind(kNewClassPrefix, 0) == 0;
  return key == KeyOf(relativePath);
}

// A class path from a copy is used only in the form the program writes:
// subject folder and class file, both plain names.
bool PlainClassPath(const std::string& relativePath) {
  const std::size_t slash = relativePath.find('/');
  if (slash == std::string::npos) return false;
  const std::string subject = relativePath.substr(0, slash);
  const std::string file = relativePath.substr(slash + 1);
  return IsPlainName(subject) && IsPlainName(file) && file.size() > 4 &&
         file.compare(file.size() - 4, 3, ".GP") == 0;
}

void RemoveSlots(const Program& program, const std::string& key) {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    (void)RemoveFile(SlotPath(program, key, slot));
  }
}

// Removes the copy this program writes; a previous copy set aside stays.
void RemoveCopy(Program& program) {
  RecoveryState& state = program.recovery;
  if (state.key.empty()) return;
  for (RewritableFile& slot : state.slots) slot.Close();
  RemoveSlots(program, state.key);
  // Removed while still held, so no other program takes a lock on it meanwhile.
  (void)RemoveFile(state.lock.Path());
  state.lock.Release();
  state.key.clear();
  state.latest = state.synced = -1;
  state.unsynced = false;
}

// The newest whole copy among the slots of key: its slot, or -1.
int ReadNewestSlot(const Program& program, const std::string& key, RecoveryCopy& newest) {
  int best = -1;
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    std::string bytes;
    RecoveryCopy copy;
    if (ReadWholeFile(SlotPath(program, key, slot), bytes) != kFileOk) continue;
    if (!ReadRecoveryCopy(bytes, copy)) continue;
    if (best < 0 || copy.sequence > newest.sequence) {
      newest = std::move(copy);
      best = slot;
    }
  }
  return best;
}

// The newest whole copy under key becomes the class's previous copy; the
// other slots go first, so a program killed meanwhile leaves that copy to be
// offered again.
void SetAside(const Program& program, const std::string& key, int slot) {
  for (int other = 0; other < kRecoverySlots; ++other) {
    if (other != slot) (void)RemoveFile(SlotPath(program, key, other));
  }
  (void)RenameFile(SlotPath(program, key, slot), CopyFilePath(program, key, ".prev"));
}

bool OpenSlots(Program& program, const std::string& key) {
  RecoveryState& state = program.recovery;
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    if (state.slots[slot].Open(SlotPath(program, key, slot)) != kFileOk) {
      for (RewritableFile& open : state.slots) open.Close();
      return false;
    }
  }
  return true;
}

// Makes the folder and takes the copy's name for the class in memory.
bool BeginCopy(Program& program, const std::string& relativePath) {
  RecoveryState& state = program.recovery;
  RemoveCopy(program);
  const std::string start = program.settings.startFolder;
  const std::string key =
      relativePath.empty() ? kNewClassPrefix + ProcessStamp() : KeyOf(relativePath);
  (void)MakeFolder(JoinPath(start, ".marktally"));
  (void)MakeFolder(RecoveryFolder(program));
  if (!FirstOddPart(start, SlotPath(program, key, 0)).empty()) return false;
  FileLock lock;
  if (TryLockFile(CopyFilePath(program, key, ".lock"), lock) != kLockTaken) return false;
  // A copy that an ended program left under this name is not written over.
  RecoveryCopy leftover;
  const int slot = ReadNewestSlot(program, key, leftover);
  if (slot >= 0) SetAside(program, key, slot);
  if (!OpenSlots(program, key)) return false;
  state.key = key;
  state.lock = std::move(lock);
  state.latest = state.synced = -1;
  state.folderSynced = false;
  return true;
}

void WriteCopy(Program& program) {
  RecoveryState& state = program.recovery;
  const std::string relativePath = RelativeClassPath(program);
  if ((state.key.empty() || !KeyFits(state.key, relativePath)) &&
      !BeginCopy(program, relativePath)) {
    return;
  }
  int target = 0;
  while (target == state.latest || target == state.synced) ++target;
  // The header, then the rows and the ColumnFile straight from where they are kept.
  TextHash classHash;
  for (int row = 1; row <= kRows; ++row) {
    classHash = Joined(classHash, {state.rowHash[row], state.rowText[row].size()});
  }
  const std::string header = RecoveryCopyHeader(state.sequence + 1, relativePath, classHash,
                                                {state.columnHash, state.columnText.size()});
  state.pieces.clear();
  state.pieces.push_back(header);
  for (int row = 1; row <= kRows; ++row) state.pieces.push_back(state.rowText[row]);
  state.pieces.push_back(state.columnText);
  if (state.slots[target].Rewrite(state.pieces) != kFileOk) return;
  ++state.sequence;
  ++state.writes;
  state.latest = target;
  state.lastWrite = Clock::now();
  if (!state.unsynced) state.firstUnsynced = state.lastWrite;
  state.unsynced = true;
}

void SyncCopy(Program& program) {
  RecoveryState& state = program.recovery;
  state.unsynced = false;
  if (state.latest < 0 || state.slots[state.latest].Sync() != kFileOk) return;
  if (!state.folderSynced) {
    // The copy's folder entries, made the first time, must reach the disk too.
    state.folderSynced =
        SyncFolder(RecoveryFolder(program)) == kFileOk &&
        SyncFolder(JoinPath(program.settings.startFolder, ".marktally")) == kFileOk;
  }
  state.synced = state.latest;
  ++state.syncs;
}

// Makes the copy the class in memory and this program's own copy.
void Recover(Program& program, const RecoveryCopy& copy, const std::string& key, int slot,
             FileLock& lock) {
  auto staging = std::make_unique<Gradebook>(program.book);
  std::string device = program.settings.printerDevice;
  ReadClassFiles(*staging, device, copy.columnText, copy.classText);
  // As after Load File: the statistics line shows this class's figures.
  RecomputeStdDeviations(*staging);
  program.book = std::move(*staging);
  program.settings.printerDevice = device;
  program.notSaved = true;
  program.redrawCode = kRedrawGrid;
  TakeClassForCopy(program);
  RecoveryState& state = program.recovery;
  if (!OpenSlots(program, key)) return;
  state.key = key;
  state.lock = std::move(lock);
  state.sequence = copy.sequence;
  state.latest = slot;
  state.synced = state.slots[slot].Sync() == kFileOk ? slot : -1;
}

}  // namespace

std::string RecoveryFolder(const Program& program) {
  return JoinPath(JoinPath(program.settings.startFolder, ".marktally"), "recovery");
}

void OfferRecoveryCopies(Program& program) {
  const std::string start = program.settings.startFolder;
  std::vector<std::string> names;
  if (ListFolder(RecoveryFolder(program), names) != kFileOk) return;
  std::vector<std::string> keys;
  // Slots, and lock files a program left without slots, to be cleared away.
  for (const std::string& name : names) {
    if (name.size() > 2 && name[name.size() - 2] == '.' && name.back() >= '0' &&
        name.back() < '0' + kRecoverySlots) {
      keys.push_back(name.substr(0, name.size() - 2));
    } else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
      keys.push_back(name.substr(0, name.size() - 5));
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::string& key : keys) {
    if (!FirstOddPart(start, SlotPath(program, key, 0)).empty()) continue;
    // A copy another running program writes is that program's.
    FileLock lock;
    if (TryLockFile(CopyFilePath(program, key, ".lock"), lock) != kLockTaken) continue;
    RecoveryCopy copy;
    const int slot = ReadNewestSlot(program, key, copy);
    if (slot < 0) {
      RemoveSlots(program, key);
      (void)RemoveFile(lock.Path());
      continue;
    }
    if (!PlainClassPath(copy.classPath)) copy.classPath.clear();
    const std::string classPath = copy.classPath.empty()
                                      ? std::string()
                                      : ResolvePathIgnoringCase(JoinPath(start, copy.classPath));
    std::optional<ClassLock> classLock;
    if (!classPath.empty()) {
      classLock.emplace(program, classPath);
      if (!classLock->Allowed()) continue;
    }
    const std::string className =
        copy.classPath.empty() ? std::string("new class") : BaseNameOf(copy.classPath);
    const Answer answer = AskYesNo(program.console,
                                   "Recover " + className + " from " +
                                       ModifiedTimeText(SlotPath(program, key, slot)) + "? (y/n) ",
                                   "Recover", program.settings.displayType);
    if (answer == Answer::kCancelled) continue;  // Esc: asked again at the next start
    if (answer == Answer::kNo) {
      SetAside(program, key, slot);
      (void)RemoveFile(lock.Path());
      continue;
    }
    program.currentFileName = classPath;
    if (classLock) classLock->Keep();
    Recover(program, copy, key, slot, lock);
    return;
  }
}

void KeepRecoveryCopy(Program& program) {
  RecoveryState& state = program.recovery;
  if (state.key.empty()) TakeClassForCopy(program);
  state.console = &program.console;
  program.console.SetBeforeWait(
      [&program](bool again) { return KeepRecoveryCopyCurrent(program, again); });
}

void StartRecovery(Program& program) {
  OfferRecoveryCopies(program);
  KeepRecoveryCopy(program);
}

int KeepRecoveryCopyCurrent(Program& program, bool again) {
  RecoveryState& state = program.recovery;
  if (!program.notSaved) {
    RemoveCopy(program);
    return -1;
  }
  if (!again) {
    // No key came since the last call when it comes again: nothing changed.
    const RecoveryChanges changes = TakeChanges(state, program.book, program.grid);
    const bool renamed = state.copiedFileName != program.currentFileName;
    state.copiedFileName = program.currentFileName;
    UpdateCopyTexts(program, changes);
    if (changes.Any() || renamed) WriteCopy(program);
    if (state.keysThatMayChange != state.keysLookedAt) {
      state.keysLookedAt = state.keysThatMayChange;
      state.everyCellDue = true;
    }
  } else if (state.everyCellDue) {
    // The teacher paused: now every cell is compared, so a grade typed on a
    // page since turned away from is in the copy too.
    state.everyCellDue = false;
    const RecoveryChanges changes = TakeChanges(state, program.book, program.grid, true);
    UpdateCopyTexts(program, changes);
    if (changes.Any()) WriteCopy(program);
  }
  if (again) {
    if (state.unsynced) SyncCopy(program);
    return -1;
  }
  if (!state.unsynced) return state.everyCellDue ? kRecoverySyncPause : -1;
  const Clock::time_point due =
      std::min(state.lastWrite + std::chrono::milliseconds(kRecoverySyncPause),
               state.firstUnsynced + std::chrono::milliseconds(kRecoverySyncLongest));
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  // Past due: a moment after the screen is shown, so the flush never delays it.
  return left > 0 ? static_cast<int>(left) : 1;
}

void ClassMatchesFiles(Program& program) {
  RemoveCopy(program);
  TakeClassForCopy(program);
}

void DropRecoveryCopy(Program& program) {
  RemoveCopy(program);
}

}  // namespace mkt
