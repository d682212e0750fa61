#include "recovery/recovery.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "fileaccess/plain_path.h"
#include "model/grade_computation.h"
#include "recovery/recovery_changes.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_log.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/student_ids.h"
#include "system/dos_services.h"

namespace mkt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNewClassPrefix[] = "new-";
constexpr char kRunMark = '~';  // between a saved class's name and the program run's

std::string CopyFilePath(const std::string& start, const std::string& key,
                         const std::string& extension) {
  return JoinPath(RecoveryFolder(start), key + extension);
}

std::string SlotPath(const std::string& start, const std::string& key, int slot) {
  return CopyFilePath(start, key, "." + std::to_string(slot));
}

// The class file below the start folder ("MATH/ALG1.GP1"); empty for a class
// never saved.
std::string RelativeClassPath(const CopiedClass& now) {
  const std::string& start = now.startFolder;
  const std::string lead = !start.empty() && start.back() == '/' ? start : start + "/";
  const std::string& name = now.classFileName;
  if (name.size() <= lead.size() || name.compare(0, lead.size(), lead) != 0) return {};
  return name.substr(lead.size());
}

// The copy's name for a saved class: its path in capitals (names differing
// only in case are one class) with anything but letters, digits, "." and
// "-" made "_", and a hash of the path, so two paths never share a copy.
std::string KeyOf(const std::string& relativePath) {
  std::string key;
  std::uint32_t hash = 0x811C9DC5u;
  for (char ch : relativePath) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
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
  return key.rfind(KeyOf(relativePath) + kRunMark, 0) == 0;
}

std::string SlotPath(const std::string& start, const std::string& key, int slot);

// The name of this program run's copy of the class: one no copy has, left
// by this run (a copy begun again within the second) or any other.
std::string RunKeyOf(const std::string& start, const std::string& relativePath) {
  const std::string stamp = ProcessStamp();
  const std::string base =
      relativePath.empty() ? kNewClassPrefix + stamp : KeyOf(relativePath) + kRunMark + stamp;
  std::string key = base;
  for (int n = 2; StatusOf(SlotPath(start, key, 0)).exists ||
                  StatusOf(JoinPath(RecoveryFolder(start), key + ".lock")).exists;
       ++n) {
    key = base + "-" + std::to_string(n);
  }
  return key;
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

void RemoveSlots(const std::string& start, const std::string& key) {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    (void)RemoveFile(SlotPath(start, key, slot));
  }
}
// The newest whole copy among the slots of key: its slot, or -1.
int ReadNewestSlot(const std::string& start, const std::string& key, RecoveryCopy& newest) {
  int best = -1;
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    std::string bytes;
    RecoveryCopy copy;
    if (ReadWholeFile(SlotPath(start, key, slot), bytes) != kFileOk) continue;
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
void SetAside(const std::string& start, const std::string& key, int slot) {
  for (int other = 0; other < kRecoverySlots; ++other) {
    if (other != slot) (void)RemoveFile(SlotPath(start, key, other));
  }
  (void)RenameFile(SlotPath(start, key, slot), CopyFilePath(start, key, ".prev"));
}

bool OpenSlots(RecoveryState& state, const std::string& start, const std::string& key) {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    if (const int code = state.slots[slot].Open(SlotPath(start, key, slot)); code != kFileOk) {
      state.failure = code;
      for (RewritableFile& open : state.slots) open.Close();
      return false;
    }
  }
  return true;
}

// Makes or opens ".marktally" and its "recovery" folder, each the user's
// alone (0700 whatever the umask; an existing one that is a link, another
// user's or open to others is refused), and holds the recovery folder.
int OpenRecoveryFolder(RecoveryState& state, const std::string& start) {
  state.folder.Close();
  Folder startFolder;
  Folder program;
  int error = LocateFolder(start, startFolder);
  if (error == 0) error = OpenPrivateFolder(startFolder, ".marktally", program);
  if (error == 0) error = OpenPrivateFolder(program, "recovery", state.folder);
  if (error == 0) return kFileOk;
  if (error == ELOOP || error == ENOTDIR || error == EPERM || error == EEXIST) {
    return failure::kPathFileAccess;
  }
  return CodeForErrno(error, FileOperation::kMakeFolder);
}

// The recovery folder held is still the one under its name: removed or
// replaced while the program runs, the copy must be begun again. A copy
// taken over from an ended program holds the folder from its first write.
bool RecoveryFolderStillThere(RecoveryState& state, const std::string& start) {
  if (!state.folder.IsOpen()) return OpenRecoveryFolder(state, start) == kFileOk;
  Folder now;
  return LocateFolder(RecoveryFolder(start), now) == 0 &&
         now.OwnStatus().identity == state.folder.OwnStatus().identity;
}

// Makes the folder and takes the copy's name for the class in memory.
bool BeginCopy(RecoveryState& state, const std::string& start, const std::string& relativePath) {
  RemoveCopy(state, start);
  const std::string key = RunKeyOf(start, relativePath);
  state.failure = OpenRecoveryFolder(state, start);
  if (state.failure != kFileOk) return false;
  state.failure = failure::kPathFileAccess;
  FileLock lock;
  if (TryLockFile(CopyFilePath(start, key, ".lock"), lock) != kLockTaken) return false;
  // A copy left under this name (none, as names go) is not written over.
  RecoveryCopy leftover;
  const int slot = ReadNewestSlot(start, key, leftover);
  if (slot >= 0) SetAside(start, key, slot);
  if (!OpenSlots(state, start, key)) return false;
  state.failure = kFileOk;
  state.key = key;
  state.lock = std::move(lock);
  state.latest = state.synced = -1;
  state.folderSynced = false;
  return true;
}

void Wrote(RecoveryState& state, std::size_t bytes) {
  ++state.writes;
  state.bytesWritten += bytes;
  state.lastWrite = Clock::now();
  if (!state.unsynced) state.firstUnsynced = state.lastWrite;
  state.unsynced = true;
}

// The whole copy, its texts brought up to date, and the undo history as the
// log's first record, into a slot that holds neither the newest copy nor the
// newest one on the disk.
void WriteWholeCopy(RecoveryState& state, const CopiedClass& now) {
  const std::string relativePath = RelativeClassPath(now);
  if ((state.key.empty() || !KeyFits(state.key, relativePath)) &&
      !BeginCopy(state, now.startFolder, relativePath)) {
    return;
  }
  RecoveryChanges stale;
  stale.rows = state.staleRows;
  stale.columns = state.staleColumns || state.copiedDevice != now.printerDevice;
  UpdateCopyTexts(state, now.book, now.printerDevice, stale);
  state.staleRows.reset();
  state.staleColumns = false;
  state.copiedDevice = now.printerDevice;
  int target = 0;
  while (target == state.latest || target == state.synced) ++target;
  // The header, then the rows and the ColumnFile straight from where they are kept.
  TextHash classHash;
  for (int row = 1; row <= kRows; ++row) {
    classHash = Joined(classHash, {state.rowHash[row], state.rowText[row].size()});
  }
  const std::string header = RecoveryCopyHeader(state.sequence + 1, relativePath, classHash,
                                                {state.columnHash, state.columnText.size()},
                                                {state.idsHash, state.idsText.size()});
  state.logBuffer.clear();
  AppendHistoryRecord(state.sequence + 1, now.history.Data(), state.logBuffer);
  state.pieces.clear();
  state.pieces.push_back(header);
  for (int row = 1; row <= kRows; ++row) state.pieces.push_back(state.rowText[row]);
  state.pieces.push_back(state.columnText);
  state.pieces.push_back(state.idsText);
  state.pieces.push_back(state.logBuffer);
  now.history.EventsTaken();
  state.wholeNeeded = true;
  state.failure = state.slots[target].Rewrite(state.pieces);
  if (state.failure != kFileOk) return;
  std::size_t bytes = 0;
  for (std::string_view piece : state.pieces) bytes += piece.size();
  ++state.sequence;
  ++state.wholeWrites;
  state.latest = target;
  state.wholeNeeded = false;
  state.logRecords = 1;
  state.logBytes = state.logBuffer.size();
  Wrote(state, bytes);
}

// The changes since the last write, appended to the newest copy.
void AppendToLog(RecoveryState& state, const CopiedClass& now) {
  state.logBuffer.clear();
  AppendLogRecords(state.sequence, now.history.Events(), state.logBuffer);
  const std::size_t records = now.history.Events().size();
  now.history.EventsTaken();
  if (state.slots[state.latest].Append(state.logBuffer) != kFileOk) {
    // What the log missed must come with the next whole copy.
    state.wholeNeeded = true;
    return;
  }
  state.logRecords += records;
  state.logBytes += state.logBuffer.size();
  Wrote(state, state.logBuffer.size());
}

// Writes what changed: a record for each change while the log can take it,
// else the whole copy.
void WriteCopy(RecoveryState& state, const CopiedClass& now, bool renamed) {
  // A log appended to a removed folder would reach no one. The one fstat
  // here is all a burst of keys pays; a folder replaced under the same name
  // is found at the pause.
  if (!state.key.empty() && (!state.folder.IsOpen() || state.folder.Removed()) &&
      !RecoveryFolderStillThere(state, now.startFolder)) {
    state.key.clear();  // its files went with the folder
  }
  const bool whole = renamed || state.key.empty() || state.latest < 0 || state.wholeNeeded ||
                     now.history.Overflowed() || now.history.Events().empty() ||
                     state.copiedDevice != now.printerDevice ||
                     !KeyFits(state.key, RelativeClassPath(now));
  if (whole) {
    WriteWholeCopy(state, now);
  } else {
    AppendToLog(state, now);
  }
}

void SyncCopy(RecoveryState& state, const std::string& start) {
  state.unsynced = false;
  if (state.latest < 0) return;
  state.failure = state.slots[state.latest].Sync();
  if (state.failure != kFileOk) return;
  if (!state.folderSynced) {
    // The copy's folder entries, made the first time, must reach the disk too.
    state.folderSynced = SyncFolder(RecoveryFolder(start)) == kFileOk &&
                         SyncFolder(JoinPath(start, ".marktally")) == kFileOk;
  }
  state.synced = state.latest;
  ++state.syncs;
}

}  // namespace

std::string RecoveryFolder(const std::string& startFolder) {
  return JoinPath(JoinPath(startFolder, ".marktally"), "recovery");
}

void RemoveCopy(RecoveryState& state, const std::string& startFolder) {
  if (state.key.empty()) return;
  for (RewritableFile& slot : state.slots) slot.Close();
  RemoveSlots(startFolder, state.key);
  // Removed while still held, so no other program takes a lock on it meanwhile.
  (void)RemoveFile(state.lock.Path());
  state.lock.Release();
  state.key.clear();
  state.latest = state.synced = -1;
  state.unsynced = false;
  state.wholeNeeded = true;
}

std::vector<std::string> RecoveryKeys(const std::string& startFolder) {
  std::vector<std::string> names;
  std::vector<std::string> keys;
  // Copies are offered only from a recovery folder that is the user's alone:
  // one another user could write to may hold copies that are not the teacher's.
  if (!StatusOf(RecoveryFolder(startFolder)).exists) return keys;
  Folder start;
  Folder program;
  Folder recovery;
  if (LocateFolder(startFolder, start) != 0 ||
      OpenPrivateFolder(start, ".marktally", program) != 0 ||
      OpenPrivateFolder(program, "recovery", recovery) != 0) {
    return keys;
  }
  if (ListFolder(RecoveryFolder(startFolder), names) != kFileOk) return keys;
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
  return keys;
}

bool TakeFoundCopy(const std::string& startFolder, const std::string& key, FoundCopy& found) {
  if (!FirstOddPart(startFolder, SlotPath(startFolder, key, 0)).empty()) return false;
  // A copy another running program writes is that program's.
  if (TryLockFile(CopyFilePath(startFolder, key, ".lock"), found.lock) != kLockTaken) return false;
  found.key = key;
  found.slot = ReadNewestSlot(startFolder, key, found.copy);
  if (found.slot < 0) {
    RemoveSlots(startFolder, key);
    (void)RemoveFile(found.lock.Path());
    found.lock.Release();
    return false;
  }
  if (!PlainClassPath(found.copy.classPath)) found.copy.classPath.clear();
  found.modified = ModifiedTimeText(SlotPath(startFolder, key, found.slot));
  found.modifiedAt = ModifiedTimeOf(SlotPath(startFolder, key, found.slot));
  return true;
}

void SetFoundCopyAside(const std::string& startFolder, FoundCopy& found) {
  SetAside(startFolder, found.key, found.slot);
  (void)RemoveFile(found.lock.Path());
  found.lock.Release();
}

void ReadFoundCopy(const FoundCopy& found, Gradebook& book, std::string& printerDevice,
                   UndoHistory& history) {
  ReadCopiedClass(found.copy, book, printerDevice, history);
}

void ReadCopiedClass(const RecoveryCopy& copy, Gradebook& book, std::string& printerDevice,
                     UndoHistory& history) {
  auto staging = std::make_unique<Gradebook>(book);
  std::string device = printerDevice;
  ReadClassFiles(*staging, device, copy.columnText, copy.classText);
  std::string problem;
  if (copy.idsText.empty() || !ReadStudentIds(copy.idsText, *staging, problem)) {
    ClearStudentIds(*staging);
    ClearTermData(*staging);
  }
  // The log's changes over the copy, and with them its history; without a
  // history record no step is known to be the class in its files.
  auto replayed = std::make_unique<UndoHistory>();
  replayed->ForgetSaved();
  staging->SetRecorder(replayed.get());
  ReplayLog(ReadLogRecords(copy.sequence, copy.log), *staging, *replayed);
  staging->SetRecorder(nullptr);
  // As after Load File: the statistics line shows this class's figures.
  RecomputeAllFigures(*staging);
  book = *staging;
  history.Restore(replayed->Data());
  printerDevice = device;
}

void AdoptFoundCopy(RecoveryState& state, const CopiedClass& now, FoundCopy& found) {
  TakeClassForCopy(state, now.book, now.classFileName, now.printerDevice);
  if (!OpenSlots(state, now.startFolder, found.key)) return;
  state.key = found.key;
  state.lock = std::move(found.lock);
  state.sequence = found.copy.sequence;
  state.latest = found.slot;
  state.synced = state.slots[found.slot].Sync() == kFileOk ? found.slot : -1;
  // Its log may end in a torn record: the next change starts a whole copy.
  state.wholeNeeded = true;
}

int KeepCopyCurrent(RecoveryState& state, const CopiedClass& now, bool again) {
  if (!again) {
    // No key came since the last call when it comes again: nothing changed.
    const RecoveryChanges changes = TakeChanges(state, now.book);
    state.staleRows |= changes.rows;
    state.staleColumns = state.staleColumns || changes.columns;
    const bool renamed = state.copiedFileName != now.classFileName;
    state.copiedFileName = now.classFileName;
    if (changes.Any() || renamed || state.copiedDevice != now.printerDevice) {
      WriteCopy(state, now, renamed);
    }
  }
  if (again) {
    if (state.unsynced) {
      // A recovery folder replaced under its name gets the copy anew.
      if (!state.key.empty() && !RecoveryFolderStillThere(state, now.startFolder)) {
        state.key.clear();
        WriteWholeCopy(state, now);
      }
      // A long log is folded into a whole copy while the teacher pauses.
      if (state.logRecords > kMostLogRecords || state.logBytes > kMostLogBytes) {
        WriteWholeCopy(state, now);
      }
      SyncCopy(state, now.startFolder);
    }
    return -1;
  }
  if (!state.unsynced) return -1;
  const Clock::time_point due =
      std::min(state.lastWrite + std::chrono::milliseconds(kRecoverySyncPause),
               state.firstUnsynced + std::chrono::milliseconds(kRecoverySyncLongest));
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  // Past due: a moment after the screen is shown, so the flush never delays it.
  return left > 0 ? static_cast<int>(left) : 1;
}

void ClassMatchesFiles(RecoveryState& state, const CopiedClass& now) {
  RemoveCopy(state, now.startFolder);
  TakeClassForCopy(state, now.book, now.classFileName, now.printerDevice);
}

}  // namespace mkt
