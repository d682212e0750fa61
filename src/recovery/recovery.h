#pragma once
// The recovery copy: whenever the class in memory differs from what was last
// loaded or saved, the class as it stands is in a copy in the start folder's
// ".marktally/recovery" folder by the time the program waits for a key. A
// kill at any moment leaves the previous or the new copy whole; the copy is
// flushed to the disk once the teacher pauses. At the next start the copy is
// offered back (filing/class_recovery.h asks).
//
// Each change after the copy was written is appended to it as a record of
// its change log (recovery/recovery_log.h), with the undo history, so the
// copy costs tens of bytes a change; the whole copy is written again only
// now and then (a new copy, a pause after many records).
//
// Files, for a class at MATH/ALG1.GP1 in the program run <process>-<time>:
// "MATH_ALG1.GP1-<hash>~<process>-<time>.0" to ".2" (the copy, written to in
// turn), ".lock" (held while a program writes the copy) and ".prev" (a copy
// the teacher chose not to recover). A class never saved is
// "new-<process>-<time>". Each run's copy has a name of its own: no copy
// ever takes the place of another.

#include <string>
#include <vector>

#include "fileaccess/file_lock.h"
#include "model/gradebook.h"
#include "model/undo_history.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_state.h"

namespace mkt {

// Milliseconds after the last change, and at most after the first change not
// yet on the disk, before the copy is flushed to the disk.
inline constexpr int kRecoverySyncPause = 500;
inline constexpr int kRecoverySyncLongest = 1500;
// Past these many records or bytes of log, the pause writes the whole copy again.
inline constexpr std::uint64_t kMostLogRecords = 2000;
inline constexpr std::uint64_t kMostLogBytes = 64 * 1024;

// The class a copy is made of and where it is filed.
struct CopiedClass {
  const Gradebook& book;
  const std::string& startFolder;
  const std::string& classFileName;  // full path; empty for a class never saved
  const std::string& printerDevice;
  UndoHistory& history;  // its events are the log's records
};

// "<start folder>/.marktally/recovery".
std::string RecoveryFolder(const std::string& startFolder);

// Writes the copy when the class's revision differs from the copy's (or the
// class has a new file name), flushes it once the teacher has paused (again:
// the wait's timer ran out with no key). Returns the milliseconds until it
// wants to run again, negative for never.
int KeepCopyCurrent(RecoveryState& state, const CopiedClass& now, bool again);
// The class in memory is the one in its files now (loaded or saved): no copy.
void ClassMatchesFiles(RecoveryState& state, const CopiedClass& now);
// Removes the copy this program writes; a previous copy set aside stays.
void RemoveCopy(RecoveryState& state, const std::string& startFolder);

// A copy found in the recovery folder, taken for this program.
struct FoundCopy {
  std::string key;
  int slot = -1;
  RecoveryCopy copy;  // classPath emptied unless it is a plain subject/class path
  FileLock lock;
  std::string modified;      // "12-21-2026 10:42:07"
  long long modifiedAt = 0;  // the same in nanoseconds, to offer the newest first
};
// The names of the copies in the folder, each once, in order.
std::vector<std::string> RecoveryKeys(const std::string& startFolder);
// Takes the copy under key: false when another running program writes it,
// it is not in a plain folder, or it holds no whole copy (its files are
// then cleared away).
bool TakeFoundCopy(const std::string& startFolder, const std::string& key, FoundCopy& found);
// The copy becomes the class's previous copy, not offered again.
void SetFoundCopyAside(const std::string& startFolder, FoundCopy& found);
// Reads the copy's class into book and device, statistics and all, its log
// replayed over it, and its undo history into history.
void ReadFoundCopy(const FoundCopy& found, Gradebook& book, std::string& printerDevice,
                   UndoHistory& history);
// The same for a copy read from its bytes.
void ReadCopiedClass(const RecoveryCopy& copy, Gradebook& book, std::string& printerDevice,
                     UndoHistory& history);
// The found copy becomes this program's own copy of now (the class read from it).
void AdoptFoundCopy(RecoveryState& state, const CopiedClass& now, FoundCopy& found);

}  // namespace mkt
