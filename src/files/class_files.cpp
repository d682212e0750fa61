#include "files/class_files.h"

#include <memory>

#include "files/class_format.h"
#include "platform/files.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

// A staged file that is removed unless it was put in place.
class StagedFile {
 public:
  explicit StagedFile(std::string target) : target_(std::move(target)) {}
  ~StagedFile() { DiscardStagedFile(staged_); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int Stage(const std::string& bytes) { return StageFile(target_, bytes, staged_); }
  int Commit() {
    const int code = CommitStagedFile(staged_, target_);
    staged_.clear();
    return code;
  }

 private:
  std::string target_;
  std::string staged_;
};

// Every failure writing the class ends the save, whatever the code: a save
// that goes on after a failed write would report a class as saved that is not.
void FailSave(Program& program, int code) {
  RaiseError(program, code);
  EndAction(program, code, Afterwards::kCloseMessageWindow);
}

}  // namespace

void WriteClassFiles(Program& program, const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  const std::string classBackup = ResolvePathIgnoringCase(ClassBackupName(classPath, period));
  const std::string columnBackup = ResolvePathIgnoringCase(ColumnBackupName(classPath, period));
  // A save that was killed may have left its temporary files behind.
  for (const std::string* path : {&classPath, &columnPath, &classBackup, &columnBackup}) {
    RemoveStaleStagedFiles(*path);
  }
  if (FileSizeOf(classPath) > 0) {
    // Exact copies of the class as it was; a copy that fails stays silent.
    CopyFile(classPath, classBackup);
    CopyFile(columnPath, columnBackup);
  }
  StagedFile classFile(classPath);
  StagedFile columnFile(columnPath);
  if (int code = classFile.Stage(ClassFileText(program.book)); code != kFileOk) {
    FailSave(program, code);
  }
  if (int code = columnFile.Stage(ColumnFileText(program.book, program.settings.printerDevice));
      code != kFileOk) {
    FailSave(program, code);
  }
  if (int code = classFile.Commit(); code != kFileOk) FailSave(program, code);
  if (int code = columnFile.Commit(); code != kFileOk) FailSave(program, code);
}

void ReadClassFilesFrom(Program& program, const std::string& classFilePath, char period) {
  const std::string classPath = ResolvePathIgnoringCase(classFilePath);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(classPath, period));
  std::string columnBytes;
  std::string classBytes;
  if (int code = ReadWholeFile(columnPath, columnBytes); code != kFileOk) {
    RaiseError(program, code);
    EndAction(program, code, Afterwards::kCloseMessageWindow);
  }
  if (int code = ReadWholeFile(classPath, classBytes); code != kFileOk) {
    RaiseError(program, code);
    EndAction(program, code, Afterwards::kCloseMessageWindow);
  }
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
