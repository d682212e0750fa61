#include "recovery/found_copies.h"

#include <memory>

#include "fileaccess/files.h"
#include "fileaccess/rewritable_file.h"
#include "model/grade_computation.h"
#include "recovery/copy_files.h"
#include "recovery/recovery_log.h"
#include "storage/class_format.h"
#include "storage/student_ids.h"

namespace mkt {

std::vector<std::string> RecoveryKeys(const std::string& startFolder) {
  Folder recovery;
  if (!OpenExistingRecoveryFolder(startFolder, recovery)) return {};
  return CopyKeys(recovery);
}

bool TakeFoundCopy(const std::string& startFolder, const std::string& key, FoundCopy& found) {
  if (!OpenExistingRecoveryFolder(startFolder, found.folder)) return false;
  const Folder& recovery = found.folder;
  // A copy another running program writes is that program's.
  if (TryLockFile(recovery, LockName(key), found.lock, kPrivateLockMode) != kLockTaken) {
    return false;
  }
  found.key = key;
  found.slot = ReadNewestSlot(recovery, key, found.copy);
  if (found.slot < 0) {
    RemoveSlots(recovery, key);
    static_cast<void>(recovery.Remove(LockName(key)));
    found.lock.Release();
    return false;
  }
  if (!PlainClassPath(found.copy.classPath)) found.copy.classPath.clear();
  const std::string slot = SlotName(key, found.slot);
  found.modified = ModifiedTimeText(recovery, slot);
  found.modifiedAt = StampOf(recovery, slot).modifiedNs;
  return true;
}

void SetFoundCopyAside(FoundCopy& found) {
  SetCopyAside(found.folder, found.key, found.slot);
  static_cast<void>(found.folder.Remove(LockName(found.key)));
  found.lock.Release();
}

ClassFileStamps ReadCopiedClass(const RecoveryCopy& copy, Gradebook& book,
                                std::string& printerDevice, UndoHistory& history) {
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
  const std::vector<LogRecord> records = ReadLogRecords(copy.sequence, copy.log);
  auto replayed = std::make_unique<UndoHistory>();
  replayed->ForgetSaved();
  staging->SetRecorder(replayed.get());
  ReplayLog(records, *staging, *replayed);
  staging->SetRecorder(nullptr);
  // As after Load File: the statistics line shows this class's figures.
  RecomputeAllFigures(*staging);
  book = *staging;
  history.Restore(replayed->Data());
  printerDevice = device;
  return FilesKnownIn(records);
}

}  // namespace mkt
