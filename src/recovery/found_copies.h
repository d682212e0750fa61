#pragma once
// The copies that ended program runs left in the recovery folder
// (recovery/copy_files.h), offered back at start-up (filing/class_recovery.h
// asks): each is taken for this program by its lock, then read, set aside,
// or taken over by this program's writer (RecoveryWriter::Adopt).

#include <string>
#include <vector>

#include "fileaccess/file_lock.h"
#include "fileaccess/folder.h"
#include "model/gradebook.h"
#include "model/undo_history.h"
#include "recovery/recovery_format.h"
#include "storage/class_files.h"

namespace mkt {

// A copy found in the recovery folder, taken for this program.
struct FoundCopy {
  Folder folder;  // the recovery folder, held
  std::string key;
  int slot = -1;
  RecoveryCopy copy;  // classPath emptied unless it is a plain subject/class path
  FileLock lock;
  std::string modified;      // "12-21-2026 10:42:07"
  long long modifiedAt = 0;  // the same in nanoseconds, to offer the newest first
};

// The keys of the copies in the start folder's recovery folder, each once,
// in order; none unless the folder is the user's alone.
std::vector<std::string> RecoveryKeys(const std::string& startFolder);
// Takes the copy under key: false when another running program writes it,
// or it holds no whole copy or nothing to recover (its files are then
// cleared away).
bool TakeFoundCopy(const std::string& startFolder, const std::string& key, FoundCopy& found);
// A copy on the class's files with no change after its start: the class as
// its files hold it, made ready at a load or save and never changed.
bool NothingToRecover(const RecoveryCopy& copy);
// The copy becomes the class's previous copy, not offered again.
void SetFoundCopyAside(FoundCopy& found);

// A copy on the class's files (RecoveryCopy::onClassFiles) made whole from
// them: the class read from classFilePath as Load File reads it, which must
// be the files the copy's log stamps and give the texts the copy's hashes
// name. False, the copy untouched, when they are not (another program saved
// the class since, or it is gone): its records stand on nothing then.
bool TakeTextsFromClassFiles(const std::string& classFilePath, RecoveryCopy& copy);
// Reads the copy's class into book and device, statistics and all, its log
// replayed over it, and its undo history into history. Returns the class's
// files as the program that wrote the copy knew them (none for a copy
// without them).
ClassFileStamps ReadCopiedClass(const RecoveryCopy& copy, Gradebook& book,
                                std::string& printerDevice, UndoHistory& history);

}  // namespace mkt
