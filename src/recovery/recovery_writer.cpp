#include "recovery/recovery_writer.h"

#include <algorithm>

#include "fileaccess/files.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_log.h"

namespace mkt {

void RecoveryWriter::TakeClass(const CopiedClass& now) {
  texts_.Take(now);
}

int RecoveryWriter::KeepCurrent(const CopiedClass& now, bool again) {
  if (!again) {
    // No key came since the last call when it comes again: nothing changed.
    const CopyTexts::Look look = texts_.NoteChanges(now);
    // A menu item names its step once it ends, after its changes went into
    // the copy: the name alone is written too.
    if (look.changed || !now.history.Events().empty()) {
      WriteCopy(now, look.renamed);
    } else if (unsynced_) {
      lastActive_ = Clock::now();  // a key: the pause begins again
    }
    return Due();
  }
  if (unsynced_) {
    // A recovery folder replaced under its name gets the copy anew.
    if (!key_.empty() && FolderGone(now.startFolder)) {
      Forget();
      WriteWholeCopy(now);
    }
    // The whole copy a copy on the class's files stands for, and a long log
    // folded into one, are written while the teacher pauses.
    if (wholeOwed_ || logRecords_ > kMostLogRecords || logBytes_ > kMostLogBytes) {
      WriteWholeCopy(now);
    }
    Sync();
  }
  return -1;
}

void RecoveryWriter::ClassMatchesFiles(const CopiedClass& now, bool keeping) {
  RemoveCopy();
  TakeClass(now);
  onFilesStart_.clear();
  DropReady();
  if (keeping) PrepareCopyOnFiles(now);
}

void RecoveryWriter::RemoveCopy() {
  if (key_.empty()) return;
  CloseSlots();
  RemoveSlots(folder_, key_);
  // Removed while still held, so no other program takes a lock on it meanwhile.
  static_cast<void>(folder_.Remove(LockName(key_)));
  lock_.Release();
  key_.clear();
  latest_ = synced_ = -1;
  unsynced_ = false;
  wholeNeeded_ = true;
  wholeOwed_ = false;
}

void RecoveryWriter::Adopt(const CopiedClass& now, FoundCopy& found) {
  TakeClass(now);
  RemoveCopy();
  // The folder the copy was found in; its entries were flushed by the
  // program that made them.
  DropReady();
  folder_ = std::move(found.folder);
  // The program's folder too, for the watch: the recovery folder removed
  // shows there at once.
  Folder recovery;
  if (OpenRecoveryFolder(now.startFolder, programFolder_, recovery) != kFileOk ||
      recovery.OwnStatus().identity != folder_.OwnStatus().identity) {
    programFolder_.Close();
  }
  key_ = found.key;
  if (!OpenSlots()) {
    key_.clear();
    return;
  }
  WatchFolders();
  lock_ = std::move(found.lock);
  sequence_ = found.copy.sequence;
  latest_ = found.slot;
  synced_ = slots_[found.slot].Sync() == kFileOk ? found.slot : -1;
  foldersSynced_ = false;
  // Its log may end in a torn record: the next change starts a whole copy.
  wholeNeeded_ = true;
}

std::optional<int> RecoveryWriter::FailureToTell() {
  if (failure_ == told_) return std::nullopt;
  told_ = failure_;
  return failure_;
}

// The recovery folder held is still the one under its name: removed or
// replaced while the program runs, the copy must be begun again. Only
// where the folders cannot be watched.
bool RecoveryWriter::FolderStillThere(const std::string& startFolder) {
  Folder now;
  return folder_.IsOpen() && LocateFolder(RecoveryFolder(startFolder), now) == 0 &&
         now.OwnStatus().identity == folder_.OwnStatus().identity;
}

bool RecoveryWriter::FolderGone(const std::string& startFolder) {
  return watched_ ? foldersMoved_ : !FolderStillThere(startFolder);
}

// The recovery folder moved or removed shows on itself, and at once in the
// program's folder as "recovery" removed, renamed or made anew (a folder
// held open is told of its own removal only once closed); either folder's
// owner or mode changed shows too, so they are checked again.
void RecoveryWriter::WatchFolders() {
  StopWatching();
  foldersMoved_ = false;
  const auto moved = [this](std::uint32_t /*mask*/, std::string_view name) {
    if (name.empty() || name == kRecoveryFolderName) foldersMoved_ = true;
  };
  constexpr std::uint32_t kChanged = folder_event::kFolderGone | folder_event::kAttributes;
  watched_ =
      programFolder_.IsOpen() && recoveryWatch_.Start(folder_.Descriptor(), kChanged, moved) &&
      programWatch_.Start(programFolder_.Descriptor(), kChanged | folder_event::kAnyName, moved);
  if (!watched_) StopWatching();
}

void RecoveryWriter::StopWatching() {
  recoveryWatch_.Stop();
  programWatch_.Stop();
  watched_ = false;
}

// The recovery folder and the program's, opened and watched, unless those
// held serve still: their watch says they are the ones under their names,
// and still private. 0 or a failure code.
int RecoveryWriter::OpenFolders(const std::string& startFolder) {
  if (watched_ && !foldersMoved_) return kFileOk;
  DropReady();
  StopWatching();
  const int code = OpenRecoveryFolder(startFolder, programFolder_, folder_);
  if (code == kFileOk) WatchFolders();
  return code;
}

// Opens the folders and takes this run's key for the class in memory, with
// its first slot or all of them.
bool RecoveryWriter::BeginCopy(const std::string& startFolder, const std::string& relativePath,
                               bool allSlots) {
  RemoveCopy();
  failure_ = OpenFolders(startFolder);
  if (failure_ != kFileOk) return false;
  readyTaken_ = TakeReady(relativePath);
  if (!readyTaken_) {
    const std::string key = NewCopyKey(folder_, relativePath);
    failure_ = failure::kPathFileAccess;
    FileLock lock;
    if (TryLockFile(folder_, LockName(key), lock, kPrivateLockMode) != kLockTaken) return false;
    // A copy left under this key (none, as keys go) is not written over.
    RecoveryCopy leftover;
    if (const int slot = ReadNewestSlot(folder_, key, leftover); slot >= 0) {
      SetCopyAside(folder_, key, slot);
    }
    key_ = key;
    lock_ = std::move(lock);
  }
  if (!(allSlots ? OpenSlots() : OpenSlot(0))) {
    lock_.Release();
    key_.clear();
    return false;
  }
  failure_ = kFileOk;
  latest_ = synced_ = -1;
  foldersSynced_ = false;
  return true;
}

// The next copy's files, made now: the key, its lock and first slot, in
// folders opened now, so the first change writes into files that are there
// and makes none. Nothing is told when they cannot be made.
void RecoveryWriter::MakeReady(const std::string& startFolder, const std::string& relativePath) {
  DropReady();
  if (OpenFolders(startFolder) != kFileOk) return;
  std::string key = NewCopyKey(folder_, relativePath);
  RecoveryCopy leftover;
  if (ReadNewestSlot(folder_, key, leftover) >= 0) return;
  if (TryLockFile(folder_, LockName(key), readyLock_, kPrivateLockMode) != kLockTaken) return;
  readyKey_ = std::move(key);
  // The copy's start goes in now and the pages after it are mapped, so the
  // first change's records are stores: a start with no change after it is
  // no copy (NothingToRecover, recovery/found_copies.h).
  const std::vector<std::string_view> start{onFilesStart_};
  if (readySlot_.Open(folder_, SlotName(readyKey_, 0)) != kFileOk ||
      readySlot_.Rewrite(start) != kFileOk) {
    DropReady();
    return;
  }
  readySlot_.MapTail();
}

// The files made ready become the copy's; false (and none ready) when
// there are none for this class.
bool RecoveryWriter::TakeReady(const std::string& relativePath) {
  if (readyKey_.empty() || !KeyFits(readyKey_, relativePath)) {
    DropReady();
    return false;
  }
  key_ = std::move(readyKey_);
  readyKey_.clear();
  lock_ = std::move(readyLock_);
  slots_[0] = std::move(readySlot_);
  return true;
}

// The files made ready and never changed go, the lock last, while held, so
// no other program takes it meanwhile.
void RecoveryWriter::DropReady() {
  readySlot_.Close();
  if (!readyKey_.empty()) {
    static_cast<void>(folder_.Remove(SlotName(readyKey_, 0)));
    static_cast<void>(folder_.Remove(LockName(readyKey_)));
  }
  readyKey_.clear();
  readyLock_.Release();
}

bool RecoveryWriter::OpenSlot(int slot) {
  if (slots_[slot].IsOpen()) return true;
  if (const int code = slots_[slot].Open(folder_, SlotName(key_, slot)); code != kFileOk) {
    failure_ = code;
    return false;
  }
  return true;
}

bool RecoveryWriter::OpenSlots() {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    if (!OpenSlot(slot)) {
      CloseSlots();
      return false;
    }
  }
  return true;
}

void RecoveryWriter::CloseSlots() {
  for (RewritableFile& slot : slots_) slot.Close();
}

// The copy's files went with its folder: the next write begins a new copy.
void RecoveryWriter::Forget() {
  CloseSlots();
  DropReady();
  StopWatching();
  lock_.Release();
  key_.clear();
  latest_ = synced_ = -1;
  wholeOwed_ = false;
}

// The class as it is now is in its files, known by their stamps: the start
// of a copy on them, so the first change writes its records and no more.
void RecoveryWriter::PrepareCopyOnFiles(const CopiedClass& now) {
  onFilesStart_.clear();
  RecoveryCopy copy;
  copy.classPath = RelativeClassPath(now.startFolder, now.classFileName);
  if (!now.filesKnown[0].exists || !now.filesKnown[1].exists || !PlainClassPath(copy.classPath)) {
    return;
  }
  copy.onClassFiles = true;
  copy.sequence = sequence_ + 1;
  copy.printerDevice = now.printerDevice;
  copy.classHash = texts_.ClassHash();
  copy.columnHash = texts_.ColumnHash();
  copy.idsHash = texts_.IdsHash();
  std::string start = CopyOnFilesHeader(copy);
  if (start.empty()) return;
  AppendHistoryRecord(copy.sequence, now.history.Data(), start);
  AppendFilesRecord(copy.sequence, now.filesKnown, start);
  if (start.size() > kMostCopyOnFilesStart) return;
  onFilesStart_ = std::move(start);
  onFilesSequence_ = copy.sequence;
  MakeReady(now.startFolder, copy.classPath);
  // The log's records go on from the class as it is now.
  now.history.EventsTaken();
}

// Writes what changed: a record for each change while the log can take it,
// else the whole copy.
void RecoveryWriter::WriteCopy(const CopiedClass& now, bool renamed) {
  // A log appended to a folder gone or replaced would reach no one: the
  // watch tells (without one, an fstat here finds a removed folder, and one
  // replaced under its name is found at the pause).
  if (!key_.empty() && (watched_ ? foldersMoved_ : folder_.Removed())) Forget();
  const bool onFiles = key_.empty() && !onFilesStart_.empty() && !renamed &&
                       !now.history.Overflowed() && !now.history.Events().empty() &&
                       !texts_.DeviceDiffers(now.printerDevice);
  if (onFiles) {
    WriteCopyOnFiles(now);
    return;
  }
  const bool whole = renamed || key_.empty() || latest_ < 0 || wholeNeeded_ ||
                     now.history.Overflowed() || now.history.Events().empty() ||
                     texts_.DeviceDiffers(now.printerDevice) || !KeyFitsClass(now);
  if (whole) {
    WriteWholeCopy(now);
  } else {
    AppendToLog(now);
  }
}

bool RecoveryWriter::KeyFitsClass(const CopiedClass& now) {
  if (!key_.empty() && key_ == fitKey_ && now.classFileName == fitFile_) return true;
  if (!KeyFits(key_, RelativeClassPath(now.startFolder, now.classFileName))) return false;
  fitKey_ = key_;
  fitFile_ = now.classFileName;
  return true;
}

// The first change after a load or save: its records after the start of
// the copy on the class's files made ready then (the start written with
// them when those files are gone).
void RecoveryWriter::WriteCopyOnFiles(const CopiedClass& now) {
  const std::string start = std::move(onFilesStart_);
  onFilesStart_.clear();
  // Its first slot only: the others come with the whole copy.
  if (!BeginCopy(now.startFolder, RelativeClassPath(now.startFolder, now.classFileName), false)) {
    return;
  }
  logBuffer_.clear();
  AppendLogRecords(onFilesSequence_, now.history.Events(), logBuffer_);
  const std::size_t records = now.history.Events().size();
  now.history.EventsTaken();
  wholeNeeded_ = true;
  if (readyTaken_) {
    failure_ = slots_[0].Append(logBuffer_);
  } else {
    pieces_.clear();
    pieces_.push_back(start);
    pieces_.push_back(logBuffer_);
    failure_ = slots_[0].Rewrite(pieces_);
  }
  if (failure_ != kFileOk) return;
  sequence_ = onFilesSequence_;
  latest_ = 0;
  wholeNeeded_ = false;
  wholeOwed_ = true;
  logRecords_ = 2 + records;
  logBytes_ = start.size() + logBuffer_.size();
  Wrote((readyTaken_ ? 0 : start.size()) + logBuffer_.size());
}

// The whole copy, its texts brought up to date, the undo history and the
// class's files as its log's first records, into a slot that holds neither
// the newest copy nor the newest one on the disk.
void RecoveryWriter::WriteWholeCopy(const CopiedClass& now) {
  const std::string relativePath = RelativeClassPath(now.startFolder, now.classFileName);
  if ((key_.empty() || !KeyFits(key_, relativePath)) &&
      !BeginCopy(now.startFolder, relativePath, true)) {
    return;
  }
  if (!OpenSlots()) return;
  texts_.BringUpToDate(now);
  onFilesStart_.clear();
  int target = 0;
  while (target == latest_ || target == synced_) ++target;
  const std::uint64_t sequence = sequence_ + 1;
  const std::string header = RecoveryCopyHeader(sequence, relativePath, texts_.ClassHash(),
                                                texts_.ColumnHash(), texts_.IdsHash());
  logBuffer_.clear();
  AppendHistoryRecord(sequence, now.history.Data(), logBuffer_);
  AppendFilesRecord(sequence, now.filesKnown, logBuffer_);
  // The header, then the texts straight from where they are kept.
  pieces_.clear();
  pieces_.push_back(header);
  texts_.AddPieces(pieces_);
  pieces_.push_back(logBuffer_);
  now.history.EventsTaken();
  wholeNeeded_ = true;
  failure_ = slots_[target].Rewrite(pieces_);
  if (failure_ != kFileOk) return;
  std::size_t bytes = 0;
  for (std::string_view piece : pieces_) bytes += piece.size();
  sequence_ = sequence;
  ++counts_.wholeWrites;
  latest_ = target;
  wholeNeeded_ = false;
  wholeOwed_ = false;
  logRecords_ = 2;
  logBytes_ = logBuffer_.size();
  Wrote(bytes);
}

// The changes since the last write, appended to the newest copy.
void RecoveryWriter::AppendToLog(const CopiedClass& now) {
  logBuffer_.clear();
  AppendLogRecords(sequence_, now.history.Events(), logBuffer_);
  const std::size_t records = now.history.Events().size();
  now.history.EventsTaken();
  if (slots_[latest_].Append(logBuffer_) != kFileOk) {
    // What the log missed must come with the next whole copy.
    wholeNeeded_ = true;
    return;
  }
  logRecords_ += records;
  logBytes_ += logBuffer_.size();
  Wrote(logBuffer_.size());
}

void RecoveryWriter::Wrote(std::size_t bytes) {
  ++counts_.writes;
  counts_.bytesWritten += bytes;
  lastActive_ = Clock::now();
  if (!unsynced_) firstUnsynced_ = lastActive_;
  unsynced_ = true;
}

void RecoveryWriter::Sync() {
  unsynced_ = false;
  if (latest_ < 0) return;
  failure_ = slots_[latest_].Sync();
  if (failure_ != kFileOk) return;
  if (!foldersSynced_) {
    // The copy's folder entries, made the first time, must reach the disk too.
    foldersSynced_ =
        folder_.Sync() == 0 && (!programFolder_.IsOpen() || programFolder_.Sync() == 0);
  }
  synced_ = latest_;
  ++counts_.syncs;
}

// Milliseconds until the copy is to be flushed, negative when nothing waits for it.
int RecoveryWriter::Due() const {
  if (!unsynced_) return -1;
  const Clock::time_point due =
      std::min(lastActive_ + std::chrono::milliseconds(kRecoverySyncPause),
               firstUnsynced_ + std::chrono::milliseconds(kRecoverySyncLongest));
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  // Past due: a moment after the screen is shown, so the flush never delays it.
  return left > 0 ? static_cast<int>(left) : 1;
}

}  // namespace mkt
