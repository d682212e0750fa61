#include "storage/class_files.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "codepage/letters.h"
#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "fileaccess/plain_path.h"
#include "model/grade_computation.h"
#include "platform/failure_codes.h"
#include "storage/class_format.h"
#include "storage/save_journal.h"
#include "storage/student_ids.h"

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
  // The file staged last as it stands: a rename keeps its stamp.
  FileStamp StampOfLast() const { return StampOf(folder_, paths_.back()); }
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

  // listed: the folder's names as the finish of a killed save just listed
  // them, when it did.
  explicit ClassFolder(const std::string& classFilePath, const FolderNames* listed = nullptr)
      : names_(listed != nullptr && listed->Listed() ? listed : &own_) {
    std::string name;
    error = LocateFile(ResolvePathIgnoringCase(classFilePath), folder, name);
    if (error == 0) classFile = Existing(name);
  }
  ClassFolder(const ClassFolder&) = delete;
  ClassFolder& operator=(const ClassFolder&) = delete;
  // A name not there as written is looked for among the folder's names,
  // taken at most once however many names are missing.
  std::string Existing(const std::string& name) const {
    if (folder.Status(name).exists) return name;
    if (!names_->Listed()) static_cast<void>(NamesOfFolder(folder, own_));
    std::string found = names_->FindIgnoringCase(name);
    return found.empty() ? name : found;
  }
  // The names the finish of a killed save found, for the names looked for after it.
  void Take(FolderNames&& listed) {
    if (!listed.Listed()) return;
    own_ = std::move(listed);
    names_ = &own_;
  }
  // The code for a folder that could not be reached.
  int Code() const {
    return FailedWithReason(error == ENOENT ? failure::kPathNotFound : failure::kPathFileAccess,
                            SystemReasonText(error));
  }

 private:
  mutable FolderNames own_;
  const FolderNames* names_;
};

// The student ID side file joins the save beside the class files: its backup
// is staged when the class files' backups are (an empty side file when the
// class had none, so the backups stay one set), and the side file itself
// whenever the class has IDs or had the file.
int StageStudentIds(StagedFiles& staged, const Gradebook& book, const ClassFolder& at, char period,
                    bool backedUp) {
  const std::string idsFile = at.Existing(BaseNameOf(StudentIdsFileName(at.classFile, period)));
  const std::string idsBackup = at.Existing(BaseNameOf(StudentIdsBackupName(at.classFile, period)));
  const bool hadFile = StatusOf(at.folder, idsFile).exists;
  if (backedUp && (hadFile || StatusOf(at.folder, idsBackup).exists)) {
    std::string bytes = EmptyStudentIdsText();
    // A side file that cannot be read keeps the older backup.
    if (!hadFile || ReadWholeFile(at.folder, idsFile, bytes) == kFileOk) {
      (void)staged.Stage(idsBackup, bytes);
    }
  }
  if (!hadFile && !AnyStudentIds(book) && !AnyTermData(book)) return kFileOk;
  return staged.Stage(idsFile, StudentIdsText(book));
}

// The side file's IDs into book; a class without the file has none. One that
// cannot be read, or has a damaged line (the good lines are still read), is
// told in read and is not whole.
void ReadStudentIdsFile(Gradebook& book, const ClassFolder& at, const std::string& classFilePath,
                        char period, ClassFilesRead& read) {
  const std::string idsFile = at.Existing(BaseNameOf(StudentIdsFileName(at.classFile, period)));
  ClearStudentIds(book);
  ClearTermData(book);
  if (!StatusOf(at.folder, idsFile).exists) return;
  std::string bytes;
  std::string why;
  if (const int code = ReadWholeFile(at.folder, idsFile, bytes); code != kFileOk) {
    why = std::string(FailureEntryFor(code).message) + " (" + std::to_string(code) + ")";
  } else {
    (void)ReadStudentIds(bytes, book, why);
  }
  if (why.empty()) return;
  read.studentIdsWhole = false;
  read.studentIdsRead = AnyStudentIds(book);
  read.studentIdsProblem =
      JoinPath(FolderOf(ResolvePathIgnoringCase(classFilePath)), idsFile) + ": " + why;
}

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

int FinishSave(const std::string& classFilePath, char period, FolderNames* listing) {
  return FinishInterruptedSave(ResolvePathIgnoringCase(classFilePath), period, listing);
}

int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                    const std::string& classFilePath, char period) {
  ClassFilesWrite write;
  return WriteClassFiles(book, printerDevice, classFilePath, period, write);
}

int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                    const std::string& classFilePath, char period, ClassFilesWrite& write) {
  ClassFolder at(classFilePath);
  if (at.error != 0) return at.Code();
  const Folder& folder = at.folder;
  const std::string& classFile = at.classFile;
  const std::string folderPath = FolderOf(ResolvePathIgnoringCase(classFilePath));
  // The finish's listing, made after its renames, is where the class's other
  // files are looked for when they are not there as written.
  FolderNames listed;
  if (int code = FinishInterruptedSave(folder, folderPath, classFile, period, &listed);
      code != kFileOk) {
    return code;
  }
  at.Take(std::move(listed));
  const std::string columnFile = at.Existing(BaseNameOf(ColumnFileName(classFile, period)));
  const std::string classBackup = at.Existing(BaseNameOf(ClassBackupName(classFile, period)));
  const std::string columnBackup = at.Existing(BaseNameOf(ColumnBackupName(classFile, period)));

  StagedFiles staged(folder);
  bool backedUp = false;
  if (const FileStatus old = StatusOf(folder, classFile); old.isFile && old.size > 0) {
    // Exact copies of the class as it was, both or neither, so the backups
    // stay a pair; a copy that fails stays silent and keeps the older pair.
    std::string classBytes;
    std::string columnBytes;
    if (ReadWholeFile(folder, classFile, classBytes) == kFileOk &&
        ReadWholeFile(folder, columnFile, columnBytes) == kFileOk &&
        staged.Stage(classBackup, classBytes) == kFileOk) {
      backedUp = staged.Stage(columnBackup, columnBytes) == kFileOk;
      if (!backedUp) staged.DropLast();
    }
  }
  ClassFileStamps stamps;
  if (int code = staged.Stage(classFile, ClassFileText(book)); code != kFileOk) return code;
  stamps[0] = staged.StampOfLast();
  if (int code = staged.Stage(columnFile, ColumnFileText(book, printerDevice)); code != kFileOk) {
    return code;
  }
  stamps[1] = staged.StampOfLast();
  if (!write.keepStudentIds) {
    if (int code = StageStudentIds(staged, book, at, period, backedUp); code != kFileOk) {
      return code;
    }
  }
  const int code = CommitSave(folder, classFile, staged.Entries(), &write.systemError);
  if (code == kFileOk || StatusOf(folder, BaseNameOf(JournalPath(classFile))).exists) {
    staged.HandOver();
    write.leftForNextLoad = code != kFileOk;
  }
  if (code == kFileOk) write.stamps = stamps;
  return code;
}

ClassFilesRead ReadClassFilesFrom(Gradebook& book, std::string& printerDevice,
                                  const std::string& classFilePath, char period,
                                  const FolderNames* listed) {
  ClassFilesRead read;
  const ClassFolder at(classFilePath, listed);
  if (at.error != 0) {
    read.code = at.Code();
    return read;
  }
  const std::string columnFile = at.Existing(BaseNameOf(ColumnFileName(at.classFile, period)));
  std::string columnBytes;
  std::string classBytes;
  read.code = ReadWholeFile(at.folder, columnFile, columnBytes, read.stamps[1]);
  if (read.code == kFileOk) {
    read.code = ReadWholeFile(at.folder, at.classFile, classBytes, read.stamps[0]);
  }
  if (read.code != kFileOk) return read;
  // Older layouts leave some pages and columns alone: they keep what the
  // class in memory held.
  auto staging = std::make_unique<Gradebook>(book);
  std::string device = printerDevice;
  read.readPastEnd = ReadClassFiles(*staging, device, columnBytes, classBytes).readPastEnd;
  ReadStudentIdsFile(*staging, at, classFilePath, period, read);
  // The class files' figures counted every cell and student.
  if (AnyTermData(*staging)) RecomputeAllFigures(*staging);
  book = *staging;
  printerDevice = device;
  return read;
}

bool ChangedOnDisk(const ClassFileStamps& known, const std::string& classFilePath, char period) {
  if (!known[0].exists && !known[1].exists) return false;
  const ClassFolder at(classFilePath);
  if (at.error != 0) return false;
  const std::string columnFile = at.Existing(BaseNameOf(ColumnFileName(at.classFile, period)));
  const ClassFileStamps now{StampOf(at.folder, at.classFile), StampOf(at.folder, columnFile)};
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].exists && now[i] != known[i]) return true;
  }
  return false;
}

}  // namespace mkt
