#include "storage/class_files.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "fileaccess/plain_path.h"
#include "storage/class_format.h"
#include "storage/save_journal.h"
#include "system/dos_services.h"

namespace mkt {
namespace {

// The staged files of one save, removed unless the journal took them over.
class StagedFiles {
 public:
  explicit StagedFiles(const Folder& folder) : folder_(folder) {}
  ~StagedFiles() {
    for (const std::string& name : paths_) DiscardStagedFile(folder_, name);
  }
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  int Stage(const std::string& target, const std::string& bytes) {
    std::string staged;
    if (int code = StageFile(folder_, target, bytes, staged); code != kFileOk) return code;
    paths_.push_back(staged);
    entries_.push_back({staged, target});
    return kFileOk;
  }
  // Takes back the file staged last.
  void DropLast() {
    DiscardStagedFile(folder_, paths_.back());
    paths_.pop_back();
    entries_.pop_back();
  }
  const std::vector<JournalEntry>& Entries() const { return entries_; }
  // From the journal on, the staged files belong to the save being made.
  void HandOver() { paths_.clear(); }

 private:
  const Folder& folder_;
  std::vector<std::string> paths_;  // names in folder_
  std::vector<JournalEntry> entries_;
};

// The class's folder, held open for the whole load or save, and the names in
// it of the class's files, each in the letter case that exists.
struct ClassFolder {
  Folder folder;
  std::string classFile;
  int error = 0;  // an errno when the folder could not be reached

  explicit ClassFolder(const std::string& classFilePath) {
    std::string name;
    error = LocateFile(ResolvePathIgnoringCase(classFilePath), folder, name);
    if (error == 0) classFile = Existing(name);
  }
  std::string Existing(const std::string& name) const {
    const std::string found = folder.FindIgnoringCase(name);
    return found.empty() ? name : found;
  }
  // The code for a folder that could not be reached.
  int Code() const {
    if (error == ENOENT) return failure::kPathNotFound;
    return failure::kPathFileAccess;
  }
};

}  // namespace

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name[0] == '.') return false;
  return name.find_first_of("/\\*?<>|:\"") == std::string::npos;
}

std::string ClassPath(const std::string& startFolder, const std::string& subject,
                      const std::string& className, const std::string& period) {
  // An existing folder or file whose name differs only in letter case is the one used.
  return ResolvePathIgnoringCase(
      JoinPath(JoinPath(startFolder, subject), className + ".GP" + period));
}

bool SubjectPresent(const std::string& startFolder, const std::string& subject) {
  const std::string found = FindIgnoringCase(startFolder, subject);
  return !found.empty() && StatusOf(JoinPath(startFolder, found)).isFolder;
}

int FinishSave(const std::string& classFilePath, char period) {
  return FinishInterruptedSave(ResolvePathIgnoringCase(classFilePath), period);
}

int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                    const std::string& classFilePath, char period) {
  const ClassFolder at(classFilePath);
  if (at.error != 0) return at.Code();
  const Folder& folder = at.folder;
  const std::string& classFile = at.classFile;
  const std::string columnFile = at.Existing(BaseNameOf(ColumnFileName(classFile, period)));
  const std::string classBackup = at.Existing(BaseNameOf(ClassBackupName(classFile, period)));
  const std::string columnBackup = at.Existing(BaseNameOf(ColumnBackupName(classFile, period)));
  if (int code = FinishInterruptedSave(folder, classFile, period); code != kFileOk) return code;

  StagedFiles staged(folder);
  if (const FileStatus old = StatusOf(folder, classFile); old.isFile && old.size > 0) {
    // Exact copies of the class as it was, both or neither, so the backups
    // stay a pair; a copy that fails stays silent and keeps the older pair.
    std::string classBytes;
    std::string columnBytes;
    if (ReadWholeFile(folder, classFile, classBytes) == kFileOk &&
        ReadWholeFile(folder, columnFile, columnBytes) == kFileOk &&
        staged.Stage(classBackup, classBytes) == kFileOk) {
      if (staged.Stage(columnBackup, columnBytes) != kFileOk) staged.DropLast();
    }
  }
  if (int code = staged.Stage(classFile, ClassFileText(book)); code != kFileOk) return code;
  if (int code = staged.Stage(columnFile, ColumnFileText(book, printerDevice)); code != kFileOk) {
    return code;
  }
  const int code = CommitSave(folder, classFile, staged.Entries());
  if (code == kFileOk || StatusOf(folder, BaseNameOf(JournalPath(classFile))).exists) {
    staged.HandOver();
  }
  return code;
}

ClassFilesRead ReadClassFilesFrom(Gradebook& book, std::string& printerDevice,
                                  const std::string& classFilePath, char period) {
  ClassFilesRead read;
  const ClassFolder at(classFilePath);
  if (at.error != 0) {
    read.code = at.Code();
    return read;
  }
  const std::string columnFile = at.Existing(BaseNameOf(ColumnFileName(at.classFile, period)));
  std::string columnBytes;
  std::string classBytes;
  read.code = ReadWholeFile(at.folder, columnFile, columnBytes);
  if (read.code == kFileOk) read.code = ReadWholeFile(at.folder, at.classFile, classBytes);
  if (read.code != kFileOk) return read;
  // Older layouts leave some pages and columns alone: they keep what the
  // class in memory held.
  auto staging = std::make_unique<Gradebook>(book);
  std::string device = printerDevice;
  read.readPastEnd = ReadClassFiles(*staging, device, columnBytes, classBytes).readPastEnd;
  book = *staging;
  printerDevice = device;
  return read;
}

}  // namespace mkt
