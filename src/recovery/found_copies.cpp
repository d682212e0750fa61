/*
 * Claims a copy left in the recovery folder and turns it back into a class. TakeFoundCopy locks a
 * key and reads its newest slot, and the lock stays in FoundCopy until it is released, as
 * SetFoundCopyAside does. A copy marked onClassFiles needs TakeTextsFromClassFiles to fill in its
 * texts before ReadCopiedClass parses them and replays the log.
 */
#include "recovery/found_copies.h"

#include <memory>

#include "fileaccess/files.h"
#include "fileaccess/rewritable_file.h"
#include "model/grade_computation.h"
#include "recovery/copy_files.h"
#include "recovery/copy_texts.h"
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
  // A slot of -1 ends the test first, so NothingToRecover sees only a copy that was really read.
  if (found.slot < 0 || NothingToRecover(found.copy)) {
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

bool NothingToRecover(const RecoveryCopy& copy) {
  // A copy that carries its own texts counts as worth recovering, even with an empty log.
  if (!copy.onClassFiles) return false;
  for (const LogRecord& record : ReadLogRecords(copy.sequence, copy.log)) {
    if (record.type != 'H' && record.type != 'F') return false;
  }
  return true;
}

void SetFoundCopyAside(FoundCopy& found) {
  SetCopyAside(found.folder, found.key, found.slot);
  static_cast<void>(found.folder.Remove(LockName(found.key)));
  found.lock.Release();
}

bool TakeTextsFromClassFiles(const std::string& classFilePath, RecoveryCopy& copy) {
  if (!copy.onClassFiles || classFilePath.empty()) return false;
  auto book = std::make_unique<Gradebook>();
  std::string device = copy.printerDevice;
  // The path's last character goes along as an argument: '1' for "MATH/ALG1.GP1". The empty check
  // above keeps back() valid.
  const ClassFilesRead read =
      ReadClassFilesFrom(*book, device, classFilePath, classFilePath.back());
  const ClassFileStamps known = FilesKnownIn(ReadLogRecords(copy.sequence, copy.log));
  // Equal stamps alone would not do: two sets that both say the first file is absent must not pass
  // as a match.
  if (read.code != kFileOk || read.readPastEnd || !known[0].exists || read.stamps != known) {
    return false;
  }
  // The texts the copy would have held, made as the writer makes them.
  UndoHistory none;
  const std::string noFolder;
  const CopiedClass loaded{*book, noFolder, classFilePath, device, none, read.stamps};
  auto texts = std::make_unique<CopyTexts>();
  texts->Take(loaded);
  if (texts->ClassHash() != copy.classHash || texts->ColumnHash() != copy.columnHash ||
      texts->IdsHash() != copy.idsHash) {
    return false;
  }
  std::vector<std::string_view> pieces;
  texts->AddPieces(pieces);
  copy.classText.clear();
  // The last two pieces are the column text and the IDs. With 10 rows there would be 12 pieces: 0
  // to 9 are joined here, 10 and 11 go to the fields below.
  for (std::size_t row = 0; row + 2 < pieces.size(); ++row) copy.classText += pieces[row];
  copy.columnText = pieces[pieces.size() - 2];
  copy.idsText = pieces.back();
  copy.onClassFiles = false;
  return true;
}

ClassFileStamps ReadCopiedClass(const RecoveryCopy& copy, Gradebook& book,
                                std::string& printerDevice, UndoHistory& history) {
  auto staging = std::make_unique<Gradebook>(book);
  std::string device = printerDevice;
  ReadClassFiles(*staging, device, copy.columnText, copy.classText);
  std::string problem;
  // Staging began as a copy of book, so without the clearing the IDs and term data of the class
  // held before would show up in the recovered one.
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
  // Detached before staging is copied into book, since replayed is destroyed when this function
  // returns.
  staging->SetRecorder(nullptr);
  // As after Load File: the statistics line shows this class's figures.
  RecomputeAllFigures(*staging);
  // The caller's book, history and device are touched only from here on, after parsing and replay
  // are done.
  book = *staging;
  history.Restore(replayed->Data());
  printerDevice = device;
  return FilesKnownIn(records);
}

}  // namespace mkt
