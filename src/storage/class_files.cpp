#include "storage/class_files.h"

#include <memory>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "storage/class_format.h"
#include "storage/save_journal.h"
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
  if (FileSizeOf(classPath) > 0) {
    // Exact copies of the class as it was, both or neither, so the backups
    // stay a pair; a copy that fails stays silent and keeps the older pair.
    std::string classBytes;
    std::string columnBytes;
    if (ReadWholeFile(classPath, classBytes) == kFileOk &&
        ReadWholeFile(columnPath, columnBytes) == kFileOk &&
        staged.Stage(classBackup, classBytes) == kFileOk) {
      if (staged.Stage(columnBackup, columnBytes) != kFileOk) staged.DropLast();
    }
  }
  ClassFileStamps stamps;
  if (int code = staged.Stage(classPath, ClassFileText(book)); code != kFileOk) return code;
  stamps[0] = staged.StampOfLast();
  if (int code = staged.Stage(columnPath, ColumnFileText(book, printerDevice)); code != kFileOk) {
    return code;
  }
  stamps[1] = staged.StampOfLast();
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
