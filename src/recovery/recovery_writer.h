#pragma once
// The recovery copy this program keeps: whenever the class in memory differs
// from what was last loaded or saved, the class as it stands is in a copy in
// the start folder's ".marktally/recovery" folder (recovery/copy_files.h) by
// the time the program waits for a key. A kill at any moment leaves the
// previous or the new copy whole; the copy is flushed to the disk once the
// teacher pauses. At the next start the copy is offered back
// (recovery/found_copies.h).
//
// Each change after the copy was written is appended to it as a record of
// its change log (recovery/recovery_log.h), with the undo history, so the
// copy costs tens of bytes a change; the whole copy is written again only
// now and then (a new copy, a pause after many records). The first change
// after a load or save writes only a copy on the class's files (its records
// and the files' stamps, recovery/recovery_format.h), the whole copy
// following at the pause. Once the recovery folder is open, every file of
// the copy is reached through it, and the folders' watch
// (platform/folder_watch.h) tells when they are gone or replaced.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/file_lock.h"
#include "fileaccess/folder.h"
#include "fileaccess/rewritable_file.h"
#include "platform/folder_watch.h"
#include "recovery/copy_files.h"
#include "recovery/copy_texts.h"
#include "recovery/found_copies.h"

namespace mkt {

// Milliseconds without a key, and at most after the first change not yet on
// the disk, before the copy is flushed to the disk. The bytes are in the
// kernel once written, so a kill loses nothing meanwhile; the flush bounds
// what a power cut takes.
inline constexpr int kRecoverySyncPause = 300;
inline constexpr int kRecoverySyncLongest = 10000;
// A copy on the class's files is written only while this small.
inline constexpr std::size_t kMostCopyOnFilesStart = 1024;
// Past these many records or bytes of log, the pause writes the whole copy again.
inline constexpr std::uint64_t kMostLogRecords = 2000;
inline constexpr std::uint64_t kMostLogBytes = 64 * 1024;

// What the writer has done, for tests and measurements.
struct RecoveryCounts {
  int writes = 0;  // whole copies and log appends
  int wholeWrites = 0;
  int syncs = 0;
  std::uint64_t bytesWritten = 0;
};

class RecoveryWriter {
 public:
  RecoveryWriter() = default;
  ~RecoveryWriter() { DropReady(); }
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // The class as it stands counts as copied: nothing is written until it
  // changes.
  void TakeClass(const CopiedClass& now);
  // Writes the copy when the class's revision differs from the copy's (or the
  // class has a new file name), flushes it once the teacher has paused
  // (again: the wait's timer ran out with no key). Returns the milliseconds
  // until it wants to run again, negative for never.
  int KeepCurrent(const CopiedClass& now, bool again);
  // The class in memory is the one in its files now (loaded or saved): no copy.
  // keeping: copies are being kept, so the next copy is made ready.
  void ClassMatchesFiles(const CopiedClass& now, bool keeping = true);
  // Removes the copy this program writes; a previous copy set aside stays.
  void RemoveCopy();
  // The found copy becomes this program's own copy of now (the class read from it).
  void Adopt(const CopiedClass& now, FoundCopy& found);

  // A copy of this program's is on disk.
  bool HasCopy() const { return !key_.empty(); }
  // Lets the copy go as a program that is killed does: its files stay for
  // the next start to offer, and this writer holds none of them.
  void LetGo() { Forget(); }
  // Why no copy can be kept (a failure code), 0 while one is.
  int Failure() const { return failure_; }
  // The failure, or 0, when it differs from what was last taken to tell the
  // teacher; nothing while it is the same.
  std::optional<int> FailureToTell();
  const RecoveryCounts& Counts() const { return counts_; }

 private:
  using Clock = std::chrono::steady_clock;

  bool FolderStillThere(const std::string& startFolder);
  bool FolderGone(const std::string& startFolder);
  void WatchFolders();
  void StopWatching();
  int OpenFolders(const std::string& startFolder);
  bool BeginCopy(const std::string& startFolder, const std::string& relativePath, bool allSlots);
  void MakeReady(const std::string& startFolder, const std::string& relativePath);
  bool TakeReady(const std::string& relativePath);
  void DropReady();
  bool OpenSlot(int slot);
  bool OpenSlots();
  void CloseSlots();
  void Forget();
  void PrepareCopyOnFiles(const CopiedClass& now);
  void WriteCopy(const CopiedClass& now, bool renamed);
  void WriteCopyOnFiles(const CopiedClass& now);
  void WriteWholeCopy(const CopiedClass& now);
  void AppendToLog(const CopiedClass& now);
  void Wrote(std::size_t bytes);
  void Sync();
  int Due() const;
  bool KeyFitsClass(const CopiedClass& now);

  CopyTexts texts_;

  // The program's folder and its recovery folder, held while a copy is kept
  // in it; the copy's key (empty: none), the lock that keeps other programs
  // off it, and the slots it is written to in turn, so the newest copy and
  // the newest one flushed to the disk both stay whole while the next one
  // is written.
  Folder programFolder_;
  Folder folder_;
  std::string key_;
  // The key and class file name last found to fit each other, so a change's
  // record makes no path to tell it again.
  std::string fitKey_;
  std::string fitFile_;
  FileLock lock_;
  std::array<RewritableFile, kRecoverySlots> slots_;
  std::uint64_t sequence_ = 0;
  int latest_ = -1;  // slot of the newest copy
  int synced_ = -1;  // slot of the newest copy known to be on the disk
  bool foldersSynced_ = false;
  // The watches on both folders; while they hold, an event says the folders
  // are gone, replaced or changed in owner or mode, and nothing else looks:
  // the folders held serve the next copy too.
  FolderWatch recoveryWatch_;
  FolderWatch programWatch_;
  bool watched_ = false;
  bool foldersMoved_ = false;

  // Made ready at a load or save: the start of a copy on the class's files
  // (header, history and files records), sealed for its sequence; empty
  // when the first change must write the whole copy. wholeOwed_: the newest
  // copy is on the files, and the pause writes the whole one.
  std::string onFilesStart_;
  // Made ready with it: the next copy's key, its lock and its first slot
  // holding that start (no copy without a change after it), so the first
  // change's records are stores into pages mapped then. They go when the
  // class does or the program ends.
  std::string readyKey_;
  FileLock readyLock_;
  RewritableFile readySlot_;
  std::uint64_t onFilesSequence_ = 0;
  bool readyTaken_ = false;  // the copy begun last took the files made ready
  bool wholeOwed_ = false;

  // The change log after the newest whole copy: its records and bytes, and
  // the bytes of the next records (kept, so appending allocates nothing).
  std::uint64_t logRecords_ = 0;
  std::uint64_t logBytes_ = 0;
  std::string logBuffer_;
  bool wholeNeeded_ = true;  // the log cannot go on: the next write is a whole copy
  std::vector<std::string_view> pieces_;

  bool unsynced_ = false;
  Clock::time_point firstUnsynced_{};
  Clock::time_point lastActive_{};  // the last write or key

  int failure_ = 0;
  int told_ = 0;
  RecoveryCounts counts_;
};

}  // namespace mkt
