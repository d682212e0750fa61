#include "storage/class_files.h"

#include <memory>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "platform/failure_codes.h"
#include "storage/class_format.h"
#include "storage/save_journal.h"
#include "storage/student_ids.h"
#include "system/dos_services.h"

namespace mkt {
namespace {

// The staged files of one save, removed unless the journal took them over.
class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles() {
    for (const std::string& path : paths_) DiscardStagedFile(path);
  }
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  int Stage(const std::string& target, const std::string& bytes) {
    std::string staged;
    if (int code = StageFile(target, bytes, staged); code != kFileOk) return code;
    paths_.push_back(staged);
    entries_.push_back({BaseNameOf(staged), BaseNameOf(target)});
    return kFileOk;
  }
  // Takes back the file staged last.
  void DropLast() {
    DiscardStagedFile(paths_.back());
    paths_.pop_back();
    entries_.pop_back();
  }
  const std::vector<JournalEntry>& Entries() const { return entries_; }
  // The file staged last as it stands: a rename keeps its stamp.
  FileStamp StampOfLast() const { return StampOf(paths_.back()); }
  // From the journal on, the staged files belong to the save being made.
  void HandOver() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
  std::vector<JournalEntry> entries_;
};

// The student ID side file joins the save beside the class files: its backup
// is staged when the class files' backups are (an empty side file when the
// class had none, so the backups stay one set), and the side file itself
// whenever the class has IDs or had the file.
int StageStudentIds(StagedFiles& staged, const Gradebook& book, const std::string& classPath,
                    char period, bool backedUp) {
  const std::string idsPath = ResolvePathIgnoringCase(StudentIdsFileName(classPath, period));
  const std::string idsBackup = ResolvePathIgnoringCase(StudentIdsBackupName(classPath, period));
  const bool hadFile = StatusOf(idsPath).exists;
  if (backedUp && (hadFile || StatusOf(idsBackup).exists)) {
    std::string bytes = StudentIdsText(Gradebook());
    // A side file that cannot be read keeps the older backup.
    if (!hadFile || ReadWholeFile(idsPath, bytes) == kFileOk) (void)staged.Stage(idsBackup, bytes);
  }
  if (!hadFile && !AnyStudentIds(book)) return kFileOk;
  return staged.Stage(idsPath, StudentIdsText(book));
}

// The side file's IDs into book; a class without the file has none, and one
// that cannot be read or is damaged is told in problem.
void ReadStudentIdsFile(Gradebook& book, const std::string& classPath, char period,
                        std::string& problem) {
  const std::string idsPath = ResolvePathIgnoringCase(StudentIdsFileName(classPath, period));
  ClearStudentIds(book);
  if (!StatusOf(idsPath).exists) return;
  std::string bytes;
  std::string why;
  if (const int code = ReadWholeFile(idsPath, bytes); code != kFileOk) {
    why = std::string(FailureEntryFor(code).message) + " (" + std::to_string(code) + ")";
  } else if (!ReadStudentIds(bytes, book, why)) {
    ClearStudentIds(book);
  }
  if (!why.empty()) problem = idsPath + ": " + why;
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

int FinishSave(const std::string& classFilePath, char period) {
  return FinishInterruptedSave(ResolvePathIgnoringCase(classFilePath), period);
}

int WriteClassFiles(const Gradebook& book, const std::string& printerDevice,
                    const std::string& classFilePath, char period, ClassFileStamps* written) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  const std::string classBackup = ResolvePathIgnoringCase(ClassBackupName(classPath, period));
  const std::string columnBackup = ResolvePathIgnoringCase(ColumnBackupName(classPath, period));
  if (int code = FinishInterruptedSave(classPath, period); code != kFileOk) return code;

  StagedFiles staged;
  bool backedUp = false;
  if (FileSizeOf(classPath) > 0) {
    // Exact copies of the class as it was, both or neither, so the backups
    // stay a pair; a copy that fails stays silent and keeps the older pair.
    std::string classBytes;
    std::string columnBytes;
    if (ReadWholeFile(classPath, classBytes) == kFileOk &&
        ReadWholeFile(columnPath, columnBytes) == kFileOk &&
        staged.Stage(classBackup, classBytes) == kFileOk) {
      backedUp = staged.Stage(columnBackup, columnBytes) == kFileOk;
      if (!backedUp) staged.DropLast();
    }
  }
  ClassFileStamps stamps;
  if (int code = staged.Stage(classPath, ClassFileText(book)); code != kFileOk) return code;
  stamps[0] = staged.StampOfLast();
  if (int code = staged.Stage(columnPath, ColumnFileText(book, printerDevice)); code != kFileOk) {
    return code;
  }
  stamps[1] = staged.StampOfLast();
  if (int code = StageStudentIds(staged, book, classPath, period, backedUp); code != kFileOk) {
    return code;
  }
  const int code = CommitSave(classPath, staged.Entries());
  if (code == kFileOk || StatusOf(JournalPath(classPath)).exists) staged.HandOver();
  if (code == kFileOk && written != nullptr) *written = stamps;
  return code;
}

ClassFilesRead ReadClassFilesFrom(Gradebook& book, std::string& printerDevice,
                                  const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  std::string columnBytes;
  std::string classBytes;
  ClassFilesRead read;
  read.code = ReadWholeFile(columnPath, columnBytes, read.stamps[1]);
  if (read.code == kFileOk) read.code = ReadWholeFile(classPath, classBytes, read.stamps[0]);
  if (read.code != kFileOk) return read;
  // Older layouts leave some pages and columns alone: they keep what the
  // class in memory held.
  auto staging = std::make_unique<Gradebook>(book);
  std::string device = printerDevice;
  read.readPastEnd = ReadClassFiles(*staging, device, columnBytes, classBytes).readPastEnd;
  ReadStudentIdsFile(*staging, classPath, period, read.studentIdsProblem);
  book = *staging;
  printerDevice = device;
  return read;
}

bool ChangedOnDisk(const ClassFileStamps& known, const std::string& classFilePath, char period) {
  if (!known[0].exists && !known[1].exists) return false;
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const ClassFileStamps now{StampOf(classPath),
                            StampOf(ResolvePathIgnoringCase(ColumnFileName(classPath, period)))};
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].exists && now[i] != known[i]) return true;
  }
  return false;
}

}  // namespace mkt
