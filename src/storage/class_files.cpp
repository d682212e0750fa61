#include "storage/class_files.h"

#include <memory>
#include <vector>

#include "storage/class_format.h"
#include "storage/save_journal.h"
#include "fileaccess/files.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"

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
  // From the journal on, the staged files belong to the save being made.
  void HandOver() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
  std::vector<JournalEntry> entries_;
};

// Every failure writing the class ends the save, whatever the code: a save
// that goes on after a failed write would report a class as saved that is
// not. A file that cannot be read ends the load the same way.
void EndWithFailure(Program& program, int code) {
  RaiseError(program, code);
  EndAction(program, code, Afterwards::kCloseMessageWindow);
}

}  // namespace

void FinishSaveOrEnd(Program& program, const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  if (int code = FinishInterruptedSave(classPath, period); code != kFileOk) {
    EndWithFailure(program, code);
  }
}

void WriteClassFiles(Program& program, const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  const std::string classBackup = ResolvePathIgnoringCase(ClassBackupName(classPath, period));
  const std::string columnBackup = ResolvePathIgnoringCase(ColumnBackupName(classPath, period));
  FinishSaveOrEnd(program, classPath, period);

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
  if (int code = staged.Stage(classPath, ClassFileText(program.book)); code != kFileOk) {
    EndWithFailure(program, code);
  }
  if (int code =
          staged.Stage(columnPath, ColumnFileText(program.book, program.settings.printerDevice));
      code != kFileOk) {
    EndWithFailure(program, code);
  }
  const int code = CommitSave(classPath, staged.Entries());
  if (code == kFileOk || StatusOf(JournalPath(classPath)).exists) staged.HandOver();
  if (code != kFileOk) EndWithFailure(program, code);
}

void ReadClassFilesFrom(Program& program, const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  std::string columnBytes;
  std::string classBytes;
  if (int code = ReadWholeFile(columnPath, columnBytes); code != kFileOk)
    EndWithFailure(program, code);
  if (int code = ReadWholeFile(classPath, classBytes); code != kFileOk)
    EndWithFailure(program, code);
  // Older layouts leave some pages and columns alone: they keep what the
  // class in memory held.
  auto staging = std::make_unique<Gradebook>(program.book);
  std::string device = program.settings.printerDevice;
  const ClassReadResult result = ReadClassFiles(*staging, device, columnBytes, classBytes);
  if (result.readPastEnd) RaiseError(program, failure::kReadPastEnd);
  program.book = std::move(*staging);
  program.settings.printerDevice = device;
}

}  // namespace mkt
