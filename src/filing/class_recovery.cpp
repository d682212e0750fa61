#include "filing/class_recovery.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "recovery/found_copies.h"
#include "storage/class_lock.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

CopiedClass ClassOf(OpenClass& openClass, const Settings& settings) {
  return {openClass.book,         settings.startFolder, openClass.currentFileName,
          settings.printerDevice, openClass.history,    openClass.classFilesKnown};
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
bool OfferCopy(OpenClass& openClass, ScreenContext& screen, Settings& settings, FoundCopy& found) {
  const std::string& start = settings.startFolder;
  const std::string& relative = found.copy.classPath;
  const std::string classPath =
      relative.empty() ? std::string() : ResolvePathIgnoringCase(JoinPath(start, relative));
  std::optional<ClassLock> classLock;
  if (!classPath.empty()) {
    classLock.emplace(openClass.classLock, classPath);
    if (!classLock->Allowed()) return false;
  }
  // A copy on the class's files stands on them as they were when it began.
  // Other files (another program saved the class since, or it is gone) get
  // none of its records, and a class they would make is never shown: the
  // copy is set aside, kept but not offered again.
  if (found.copy.onClassFiles && !TakeTextsFromClassFiles(classPath, found.copy)) {
    SetFoundCopyAside(found);
    return false;
  }
  // Read first: the question names a class never saved by its first student.
  auto book = std::make_unique<Gradebook>(openClass.book);
  auto history = std::make_unique<UndoHistory>();
  std::string device = settings.printerDevice;
  const ClassFileStamps filesKnown = ReadCopiedClass(found.copy, *book, device, *history);
  const std::string className = relative.empty() ? std::string("new class") : BaseNameOf(relative);
  const std::string note = relative.empty() ? FirstStudentNote(*book) : std::string();
  const Answer answer =
      AskYesNo(screen.console, screen.colors,
               "Recover " + className + " from " + found.modified + "? (y/n) ", "Recover", note);
  if (answer == Answer::kCancelled) return false;  // Esc: asked again at the next start
  if (answer == Answer::kNo) {
    SetFoundCopyAside(found);
    return false;
  }
  openClass.currentFileName = classPath;
  // Save asks before it writes over files another program changed since.
  openClass.classFilesKnown = filesKnown;
  if (classLock) classLock->Keep();
  openClass.book = *book;
  openClass.history.Restore(history->Data());
  settings.printerDevice = device;
  openClass.notSaved = true;
  openClass.recovery.Adopt(ClassOf(openClass, settings), found);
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
void TellCopyState(RecoveryWriter& writer, Console& console) {
  const std::optional<int> failure = writer.FailureToTell();
  if (!failure) return;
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

bool OfferRecoveryCopies(OpenClass& openClass, ScreenContext& screen, Settings& settings) {
  const std::string start = settings.startFolder;
  std::vector<std::unique_ptr<FoundCopy>> waiting;
  for (const std::string& key : RecoveryKeys(start)) {
    auto found = std::make_unique<FoundCopy>();
    if (TakeFoundCopy(start, key, *found)) waiting.push_back(std::move(found));
  }
  // The newest first; those not taken stay for the next start.
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const auto& a, const auto& b) { return a->modifiedAt > b->modifiedAt; });
  for (const auto& found : waiting) {
    if (OfferCopy(openClass, screen, settings, *found)) return true;
  }
  return false;
}

void KeepRecoveryCopy(OpenClass& openClass, ScreenContext& screen, const Settings& settings) {
  openClass.history.SetLogging(true);
  if (!openClass.recovery.HasCopy()) openClass.recovery.TakeClass(ClassOf(openClass, settings));
  screen.console.SetBeforeWait([&openClass, &screen, &settings](bool again) {
    return KeepRecoveryCopyCurrent(openClass, screen, settings, again);
  });
}

bool StartRecovery(OpenClass& openClass, ScreenContext& screen, Settings& settings) {
  if (!openClass.keepRecoveryCopy) return false;
  const bool recovered = OfferRecoveryCopies(openClass, screen, settings);
  KeepRecoveryCopy(openClass, screen, settings);
  return recovered;
}

int KeepRecoveryCopyCurrent(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
                            bool again) {
  if (!openClass.notSaved) {
    openClass.recovery.RemoveCopy();
    return -1;
  }
  const int wait = openClass.recovery.KeepCurrent(ClassOf(openClass, settings), again);
  TellCopyState(openClass.recovery, screen.console);
  return wait;
}

void ClassMatchesFiles(OpenClass& openClass, const Settings& settings) {
  openClass.history.MarkSaved();
  openClass.recovery.ClassMatchesFiles(ClassOf(openClass, settings), openClass.keepRecoveryCopy);
}

void DropRecoveryCopy(OpenClass& openClass, const Settings& /*settings*/) {
  openClass.recovery.RemoveCopy();
}

}  // namespace mkt
