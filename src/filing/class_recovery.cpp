#include "filing/class_recovery.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "recovery/found_copies.h"
#include "storage/class_lock.h"
#include "system/dos_services.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

CopiedClass ClassOf(Program& program) {
  return {program.book,
          program.settings.startFolder,
          program.currentFileName,
          program.settings.printerDevice,
          program.history,
          program.classFilesKnown};
}

// A class never saved is told apart by its first student.
std::string FirstStudentNote(const Gradebook& book) {
  for (int row = 1; row <= kRows; ++row) {
    if (!book.RowInUse(row)) continue;
    std::string name = book.LastName(row);
    if (!book.FirstName(row).empty()) name += ", " + book.FirstName(row);
    return "First student: " + name;
  }
  return {};
}

// Asks about one copy; true when it became the class in memory.
bool OfferCopy(Program& program, FoundCopy& found) {
  const std::string& start = program.settings.startFolder;
  const std::string& relative = found.copy.classPath;
  const std::string classPath =
      relative.empty() ? std::string() : ResolvePathIgnoringCase(JoinPath(start, relative));
  std::optional<ClassLock> classLock;
  if (!classPath.empty()) {
    classLock.emplace(program.classLock, classPath);
    if (!classLock->Allowed()) return false;
  }
  // Read first: the question names a class never saved by its first student.
  auto book = std::make_unique<Gradebook>(program.book);
  auto history = std::make_unique<UndoHistory>();
  std::string device = program.settings.printerDevice;
  const ClassFileStamps filesKnown = ReadCopiedClass(found.copy, *book, device, *history);
  const std::string className = relative.empty() ? std::string("new class") : BaseNameOf(relative);
  const std::string note = relative.empty() ? FirstStudentNote(*book) : std::string();
  const Answer answer =
      AskYesNo(program.console, program.settings.colors,
               "Recover " + className + " from " + found.modified + "? (y/n) ", "Recover", note);
  if (answer == Answer::kCancelled) return false;  // Esc: asked again at the next start
  if (answer == Answer::kNo) {
    SetFoundCopyAside(found);
    return false;
  }
  program.currentFileName = classPath;
  // Save asks before it writes over files another program changed since.
  program.classFilesKnown = filesKnown;
  if (classLock) classLock->Keep();
  program.book = *book;
  program.history.Restore(history->Data());
  program.settings.printerDevice = device;
  program.notSaved = true;
  program.redrawCode = kRedrawGrid;
  RecoveryOf(program).Adopt(ClassOf(program), found);
  return true;
}

// The words for why no recovery copy can be kept, for the status line.
std::string NoCopyText(int code) {
  switch (code) {
    case failure::kDiskFull:
      return "No recovery copy: the disk is full";
    case failure::kPermissionDenied:
      return "No recovery copy: cannot write";
    case failure::kPathFileAccess:
      return "No recovery copy: folder refused";
    default:
      return "No recovery copy: error " + std::to_string(code);
  }
}

// The teacher is told once when no recovery copy can be kept, and once when
// it can be again; the status line, cursor and colours are left as they were.
void TellCopyState(Program& program) {
  const std::optional<int> failure = RecoveryOf(program).FailureToTell();
  if (!failure) return;
  Console& console = program.console;
  const int row = console.CursorRow();
  const int column = console.CursorColumn();
  const bool visible = console.CursorVisible();
  const int foreground = console.Foreground();
  const int background = console.Background();
  ShowStatus(console, *failure != 0 ? NoCopyText(*failure) : "Recovery copy kept again");
  console.MoveCursor(row, column, visible ? 1 : 0);
  console.SetColors(foreground, background);
}

}  // namespace

RecoveryWriter& RecoveryOf(Program& program) {
  if (!program.recovery) {
    program.recovery = {new RecoveryWriter, [](RecoveryWriter* writer) { delete writer; }};
  }
  return *program.recovery;
}

void OfferRecoveryCopies(Program& program) {
  const std::string start = program.settings.startFolder;
  std::vector<std::unique_ptr<FoundCopy>> waiting;
  for (const std::string& key : RecoveryKeys(start)) {
    auto found = std::make_unique<FoundCopy>();
    if (TakeFoundCopy(start, key, *found)) waiting.push_back(std::move(found));
  }
  // The newest first; those not taken stay for the next start.
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const auto& a, const auto& b) { return a->modifiedAt > b->modifiedAt; });
  for (const auto& found : waiting) {
    if (OfferCopy(program, *found)) return;
  }
}

void KeepRecoveryCopy(Program& program) {
  program.history.SetLogging(true);
  RecoveryWriter& writer = RecoveryOf(program);
  if (!writer.HasCopy()) writer.TakeClass(ClassOf(program));
  program.console.SetBeforeWait(
      [&program](bool again) { return KeepRecoveryCopyCurrent(program, again); });
}

void StartRecovery(Program& program) {
  if (!program.keepRecoveryCopy) return;
  OfferRecoveryCopies(program);
  KeepRecoveryCopy(program);
}

int KeepRecoveryCopyCurrent(Program& program, bool again) {
  if (!program.notSaved) {
    RecoveryOf(program).RemoveCopy();
    return -1;
  }
  const int wait = RecoveryOf(program).KeepCurrent(ClassOf(program), again);
  TellCopyState(program);
  return wait;
}

void ClassMatchesFiles(Program& program) {
  program.history.MarkSaved();
  RecoveryOf(program).ClassMatchesFiles(ClassOf(program));
}

void DropRecoveryCopy(Program& program) {
  RecoveryOf(program).RemoveCopy();
}

}  // namespace mkt
