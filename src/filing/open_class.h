#pragma once
// The class the program has open: the Gradebook and its undo history, the
// files it was loaded from or saved to, the lock that keeps other programs
// off them, whether it has changed since, and its recovery copy.

#include <array>
#include <string>

#include "fileaccess/file_lock.h"
#include "fileaccess/files.h"
#include "model/class_choice.h"
#include "model/gradebook.h"
#include "model/undo_history.h"
#include "recovery/recovery_writer.h"

namespace mkt {

struct OpenClass {
  OpenClass() { book.SetRecorder(&history); }
  OpenClass(const OpenClass&) = delete;
  OpenClass& operator=(const OpenClass&) = delete;

  Gradebook book;
  UndoHistory history;  // every change to book, for Ctrl-Z and Ctrl-Y (app/undo_keys.h)

  bool notSaved = false;
  bool rosterChanged = false;
  std::string currentFileName;  // full path of the class file last loaded or saved
  // Its ClassFile and ColumnFile as this program last read or wrote them,
  // to tell when another program has changed them (storage/class_files.h).
  std::array<FileStamp, 2> classFilesKnown{};
  // The file name was given to the class (New Period), not read or written:
  // files already there are written over only after "File Exists".
  bool fileNameGiven = false;
  // The class whose student ID side file was loaded but not read whole: a
  // save there writes over it only when the teacher says so.
  std::string studentIdsNotWhole;
  FileLock classLock;      // held on the class last loaded or saved (storage/class_lock.h)
  ClassChoice remembered;  // the answers last given at the prompts of Load File and Save As

  RecoveryWriter recovery;       // the recovery copy of the class (recovery/recovery_writer.h)
  bool keepRecoveryCopy = true;  // off only to measure what the copy costs
};

}  // namespace mkt
