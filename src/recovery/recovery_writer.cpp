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
    if (look.changed) WriteCopy(now, look.renamed);
    return Due();
  }
  if (unsynced_) {
    // A recovery folder replaced under its name gets the copy anew.
    if (!key_.empty() && !FolderStillThere(now.startFolder)) {
      Forget();
      WriteWholeCopy(now);
    }
    // A long log is folded into a whole copy while the teacher pauses.
    if (logRecords_ > kMostLogRecords || logBytes_ > kMostLogBytes) WriteWholeCopy(now);
    Sync();
  }
  return -1;
}

void RecoveryWriter::ClassMatchesFiles(const CopiedClass& now) {
  RemoveCopy();
  TakeClass(now);
}

void RecoveryWriter::RemoveCopy() {
  if (key_.empty()) return;
  for (RewritableFile& slot : slots_) slot.Close();
  RemoveSlots(folder_, key_);
  // Removed while still held, so no other program takes a lock on it meanwhile.
  static_cast<void>(folder_.Remove(LockName(key_)));
  lock_.Release();
  key_.clear();
  latest_ = synced_ = -1;
  unsynced_ = false;
  wholeNeeded_ = true;
}

void RecoveryWriter::Adopt(const CopiedClass& now, FoundCopy& found) {
  TakeClass(now);
  RemoveCopy();
  // The folder the copy was found in; its entries were flushed by the
  // program that made them.
  folder_ = std::move(found.folder);
  programFolder_.Close();
  if (!OpenSlots(found.key)) return;
  key_ = found.key;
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
// replaced while the program runs, the copy must be begun again.
bool RecoveryWriter::FolderStillThere(const std::string& startFolder) {
  Folder now;
  return folder_.IsOpen() && LocateFolder(RecoveryFolder(startFolder), now) == 0 &&
         now.OwnStatus().identity == folder_.OwnStatus().identity;
}

// Opens the folders and takes this run's key for the class in memory.
bool RecoveryWriter::BeginCopy(const std::string& startFolder, const std::string& relativePath) {
  RemoveCopy();
  failure_ = OpenRecoveryFolder(startFolder, programFolder_, folder_);
  if (failure_ != kFileOk) return false;
  const std::string key = NewCopyKey(folder_, relativePath);
  failure_ = failure::kPathFileAccess;
  FileLock lock;
  if (TryLockFile(folder_, LockName(key), lock, kPrivateLockMode) != kLockTaken) return false;
  // A copy left under this key (none, as keys go) is not written over.
  RecoveryCopy leftover;
  if (const int slot = ReadNewestSlot(folder_, key, leftover); slot >= 0) {
    SetCopyAside(folder_, key, slot);
  }
  if (!OpenSlots(key)) return false;
  failure_ = kFileOk;
  key_ = key;
  lock_ = std::move(lock);
  latest_ = synced_ = -1;
  foldersSynced_ = false;
  return true;
}

bool RecoveryWriter::OpenSlots(const std::string& key) {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    if (const int code = slots_[slot].Open(folder_, SlotName(key, slot)); code != kFileOk) {
      failure_ = code;
      for (RewritableFile& open : slots_) open.Close();
      return false;
    }
  }
  return true;
}

// The copy's files went with its folder: the next write begins a new copy.
void RecoveryWriter::Forget() {
  for (RewritableFile& slot : slots_) slot.Close();
  lock_.Release();
  key_.clear();
  latest_ = synced_ = -1;
}

// Writes what changed: a record for each change while the log can take it,
// else the whole copy.
void RecoveryWriter::WriteCopy(const CopiedClass& now, bool renamed) {
  // A log appended to a removed folder would reach no one. The one fstat
  // here is all a burst of keys pays; a folder replaced under the same name
  // is found at the pause.
  if (!key_.empty() && folder_.Removed()) Forget();
  const bool whole = renamed || key_.empty() || latest_ < 0 || wholeNeeded_ ||
                     now.history.Overflowed() || now.history.Events().empty() ||
                     texts_.DeviceDiffers(now.printerDevice) ||
                     !KeyFits(key_, RelativeClassPath(now.startFolder, now.classFileName));
  if (whole) {
    WriteWholeCopy(now);
  } else {
    AppendToLog(now);
  }
}

// The whole copy, its texts brought up to date, the undo history and the
// class's files as its log's first records, into a slot that holds neither
// the newest copy nor the newest one on the disk.
void RecoveryWriter::WriteWholeCopy(const CopiedClass& now) {
  const std::string relativePath = RelativeClassPath(now.startFolder, now.classFileName);
  if ((key_.empty() || !KeyFits(key_, relativePath)) && !BeginCopy(now.startFolder, relativePath)) {
    return;
  }
  texts_.BringUpToDate(now);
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
  lastWrite_ = Clock::now();
  if (!unsynced_) firstUnsynced_ = lastWrite_;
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
      std::min(lastWrite_ + std::chrono::milliseconds(kRecoverySyncPause),
               firstUnsynced_ + std::chrono::milliseconds(kRecoverySyncLongest));
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  // Past due: a moment after the screen is shown, so the flush never delays it.
  return left > 0 ? static_cast<int>(left) : 1;
}

}  // namespace mkt
