#pragma once
// The class on disk: where it is filed, its two files and their backups,
// written so that a failure never leaves a torn or half-new class behind,
// and read into a copy that replaces the class in memory only when the
// whole read has worked. Every failure comes back as its numbered code
// (platform/failure_codes.h); nothing here draws or asks.

#include <array>
#include <string>

#include "fileaccess/files.h"
#include "model/gradebook.h"
#include "storage/save_journal.h"

namespace mkt {

// The stamps of a class's ClassFile and ColumnFile, in that order.
using ClassFileStamps = std::array<FileStamp, 2>;

// Subject and class names must be plain names inside the start folder.
bool IsPlainName(const std::string& name);
// A subject is present when a folder of that name, ignoring letter case,
// stands directly in the start folder.
bool SubjectPresent(const std::string& startFolder, const std::string& subject);
// start folder + "/" + subject + "/" + class + ".GP" + period, taking the
// letter case of the folder and file that exist.
std::string ClassPath(const std::string& startFolder, const std::string& subject,
                      const std::string& className, const std::string& period);

// Finishes or undoes what a killed save of the class left
// (storage/save_journal.h). 0, or the code of the failure: a half-made save
// must then not be read. Load and save run it before they look at the class;
// listing, when given, gets the folder's names it listed, for the read after
// it (ReadClassFilesFrom).
[[nodiscard]] int FinishSave(const std::string& classFilePath, char period,
                             FolderNames* listing = nullptr);

// Backs up the existing files, then writes the ClassFile and the ColumnFile
// (and the student ID side file, when the class has IDs or had the file),
// all as one step: every new file is written in full before any of them
// replaces its old version, and a save killed at any moment leaves either
// the old class and backups or the new ones. 0, or the code of the failure
// writing them; the files on disk are then as they were before the save. A
// failing backup copy is silent.
[[nodiscard]] int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                                  const std::string& classFilePath, char period);

// What a save is told and tells beyond its code.
struct ClassFilesWrite {
  // The student ID side file and its backup stay exactly as they are on disk
  // (a side file that was not read whole is written over only on the
  // teacher's word).
  bool keepStudentIds = false;
  ClassFileStamps stamps{};  // the files the save made
  // The save failed after its journal was written: the class on disk is the
  // old one or the new one once the next load or save has finished it.
  bool leftForNextLoad = false;
  int systemError = 0;  // the errno of a rename that failed, for its reason
};
[[nodiscard]] int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                                  const std::string& classFilePath, char period,
                                  ClassFilesWrite& write);

struct ClassFilesRead {
  int code = 0;              // a file that could not be read: book and device untouched
  bool readPastEnd = false;  // a file ended early: the values read before stay
  ClassFileStamps stamps{};  // the two files as they were read
  // The student ID side file (storage/student_ids.h) could not be read or has
  // a damaged line: this says why, and a save must not write over it unasked.
  std::string studentIdsProblem;
  bool studentIdsWhole = true;
  bool studentIdsRead = false;  // some IDs came from a side file not read whole
};

// True when the ClassFile or the ColumnFile on disk now is not the one known
// (the version this program last read or wrote): another program replaced or
// wrote it. A file gone since is no change (nothing of it would be lost), and
// nothing known (a class never read or written here) is none either.
bool ChangedOnDisk(const ClassFileStamps& known, const std::string& classFilePath, char period);

// Reads the class at the path into book (and, for the older layout, the
// printer device), with the students' IDs from the side file when there is
// one. listed: the folder's names as FinishSave just listed them, where a
// name not there as written is looked for instead of in a listing of its own.
ClassFilesRead ReadClassFilesFrom(Gradebook& book, std::string& printerDevice,
                                  const std::string& classFilePath, char period,
                                  const FolderNames* listed = nullptr);

}  // namespace mkt
