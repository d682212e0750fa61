#include "filing/load_save.h"

#include <memory>

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "filing/class_recovery.h"
#include "model/field_lengths.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "storage/student_ids.h"
#include "trap/error_trap.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// The question, with the answer given last time (left in answer) offered.
std::string Ask(ScreenContext& screen, const Query& query, std::string& answer) {
  return AskQuery(screen.console, screen.colors, query, answer);
}

Answer AskYesNo(ScreenContext& screen, const std::string& prompt, const std::string& title) {
  return mkt::AskYesNo(screen.console, screen.colors, prompt, title);
}

// A subject or class that could reach outside its folder is refused before
// anything is looked up, created, read or written.
bool AcceptName(ScreenContext& screen, const std::string& name) {
  if (IsPlainName(name)) return true;
  ShowProblem(screen.console, screen.colors, problem::kBadName, name);
  return false;
}

// The Loading or Saving window over the main screen, there for as long as
// the object lives: however the load or save ends, the screen under it comes
// back. A long path is shown by its end, so the window still fits the screen.
class MessageWindow {
 public:
  MessageWindow(ScreenContext& screen, const std::string& verb, const std::string& path)
      : console_(screen.console) {
    constexpr std::size_t kMaxShown = 80 - 20 + 1 - 12;
    const std::string shown =
        path.size() <= kMaxShown ? path : "..." + path.substr(path.size() - (kMaxShown - 3));
    SaveScreen(console_, under_);
    DrawWindow(console_, {10, 20, 4, static_cast<int>(shown.size()) + 12},
               {kAlertFrame, kFrameDouble, kShadowSampledRight}, "Message");
    const ColorPair& message = screen.colors.message;
    WriteAt(console_, 12, 22, verb + shown, message);
    // The work that follows may take a while: the window must be seen now.
    console_.Flush();
  }
  ~MessageWindow() { RestoreScreen(console_, under_); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

 private:
  Console& console_;
  ScreenSave under_{};
};

// A subject that is a symbolic link would take the class out of the start
// folder: it is refused, whatever it points to.
bool SubjectIsLink(ScreenContext& screen, const Settings& settings, const std::string& subject) {
  const std::string found = FindIgnoringCase(settings.startFolder, subject);
  if (found.empty() || !StatusOf(JoinPath(settings.startFolder, found)).isLink) {
    return false;
  }
  ShowProblem(screen.console, screen.colors, problem::kNotAFolder, subject);
  return true;
}

// The four files of the class must be regular files (or missing) in real
// folders below the start folder; anything else is named in the box and
// nothing is read, written or replaced.
bool ClassFilesPlain(ScreenContext& screen, const Settings& settings, const std::string& path) {
  const char period = path.back();
  for (const std::string& file : {path, ColumnFileName(path, period), ClassBackupName(path, period),
                                  ColumnBackupName(path, period)}) {
    const std::string odd = FirstOddPart(settings.startFolder, file);
    if (odd.empty()) continue;
    const std::string name = BaseNameOf(odd);
    const bool isFile = name == BaseNameOf(file);
    ShowProblem(screen.console, screen.colors, isFile ? problem::kNotAFile : problem::kNotAFolder,
                name);
    return false;
  }
  return true;
}

// Every failure writing the class ends the save, whatever the code: a save
// that goes on after a failed write would report a class as saved that is
// not. A file that cannot be read ends the load the same way.
void EndWithFailure(ScreenContext& screen, int code) {
  RaiseError(screen, code);
  EndAction(code, Afterwards::kCloseMessageWindow);
}

// The period and class prompts shared by Load File and Save As. False when
// abandoned or refused.
bool AskPeriodAndClass(OpenClass& openClass, ScreenContext& screen, const std::string& title,
                       ClassChoice& choice) {
  ClassChoice& remembered = openClass.remembered;
  choice.period =
      Ask(screen, {"Enter Grading Period (1-8): ", 1, "12345678", title}, remembered.period);
  if (choice.period.empty()) return false;
  choice.className = Ask(screen, {"Enter Class (8 chars max): ", kClassNameLength, "", title},
                         remembered.className);
  if (choice.className.empty()) return false;
  return AcceptName(screen, choice.className);
}

// The ClassFile and ColumnFile of storage/class_files.h for the open class,
// each failure shown in its box and ending the action (ActionEnded); a file
// that ends early is reported once and the load goes on.
void FinishSaveOrEnd(ScreenContext& screen, const std::string& classFilePath, char period,
                     FolderNames* listing = nullptr) {
  if (int code = FinishSave(classFilePath, period, listing); code != kFileOk) {
    EndWithFailure(screen, code);
  }
}

void WriteClassFilesOrEnd(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
                          const std::string& classFilePath, bool keepStudentIds) {
  const char period = classFilePath.back();
  ClassFilesWrite write;
  write.keepStudentIds = keepStudentIds;
  const int code =
      WriteClassFiles(openClass.book, settings.printerDevice, classFilePath, period, write);
  if (code != kFileOk) EndWithFailure(screen, code);
  openClass.classFilesKnown = write.stamps;
  if (!keepStudentIds && classFilePath == openClass.studentIdsNotWhole) {
    openClass.studentIdsNotWhole.clear();
  }
}

void ReadClassFilesOrEnd(OpenClass& openClass, ScreenContext& screen, Settings& settings,
                         const std::string& classFilePath, const FolderNames& listed) {
  const char period = classFilePath.back();
  const ClassFilesRead read =
      ReadClassFilesFrom(openClass.book, settings.printerDevice, classFilePath, period, &listed);
  if (read.code != kFileOk) EndWithFailure(screen, read.code);
  openClass.classFilesKnown = read.stamps;
  openClass.studentIdsNotWhole = read.studentIdsWhole ? std::string() : classFilePath;
  if (read.readPastEnd) RaiseError(screen, failure::kReadPastEnd);
  if (!read.studentIdsProblem.empty()) {
    ShowProblem(screen.console, screen.colors, problem::kStudentIdsNotRead,
                BaseNameOf(StudentIdsFileName(classFilePath, period)));
  }
}

// Takes the class for this program, or tells the teacher another one has it:
// "ALG1 in use elsewhere", code 70 (the box has room for 25 characters).
bool Allowed(ScreenContext& screen, const ClassLock& lock, const std::string& path) {
  if (lock.Allowed()) return true;
  ShowProblem(screen.console, screen.colors, problem::kInUseElsewhere, ClassNameOf(path));
  return false;
}

// The class in memory is this one, and another program has changed its
// files since this one loaded or saved them.
bool ChangedByAnother(const OpenClass& openClass, const std::string& path) {
  return path == openClass.currentFileName &&
         ChangedOnDisk(openClass.classFilesKnown, path, path.back());
}

// Such files are overwritten only when the teacher says so.
bool OverwriteChangedFiles(const OpenClass& openClass, ScreenContext& screen,
                           const std::string& path) {
  if (!ChangedByAnother(openClass, path)) return true;
  const std::string prompt = ClassNameOf(path) + " changed on disk, Overwrite (y/n)? ";
  return AskYesNo(screen, prompt, "Save File") == Answer::kYes;
}

// A side file of the class that was not read whole is written anew only on
// the teacher's word; otherwise it and its backup stay as they are.
bool KeepStudentIdsFile(const OpenClass& openClass, ScreenContext& screen,
                        const std::string& path) {
  if (path != openClass.studentIdsNotWhole) return false;
  const std::string prompt =
      BaseNameOf(StudentIdsFileName(path, path.back())) + " not read whole, write it anew (y/n)? ";
  return AskYesNo(screen, prompt, "Save File") != Answer::kYes;
}

// Files changed by another program take that question; files that are not
// the class's own (a new name, or a new period not yet written) the question
// of a file already there.
bool MayWriteOver(const OpenClass& openClass, ScreenContext& screen, const std::string& path,
                  bool newName) {
  if (ChangedByAnother(openClass, path)) return OverwriteChangedFiles(openClass, screen, path);
  if (!newName || FileSizeOf(path) == 0) return true;
  return AskYesNo(screen, "File Exists, Overwrite? (y/n) ", "Save File") == Answer::kYes;
}

// What a step that took the class out of its files remembers of them.
struct ClassFilesLeft final : StepFiles {
  std::string path;  // empty for a class that had none
  std::array<FileStamp, 2> known{};
  bool pathGiven = false;  // path was New Period's, not yet written
  std::string newPath;     // the files it went to, empty for none
};

bool SaveHolding(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
                 const std::string& path, ClassLock& lock) {
  const bool keepStudentIds = KeepStudentIdsFile(openClass, screen, path);
  return RunAction(screen, [&] {
    {
      MessageWindow window(screen, "Saving ", path);
      WriteClassFilesOrEnd(openClass, screen, settings, path, keepStudentIds);
      openClass.notSaved = false;
      openClass.rosterChanged = false;
      openClass.currentFileName = path;
      openClass.fileNameGiven = false;
      lock.Keep();
      ClassMatchesFiles(openClass, settings);
    }
    // The word that the save happened, until the next key (the main screen
    // takes it away).
    ShowStatus(screen.console, "Saved " + BaseNameOf(path));
  });
}

}  // namespace

bool Save(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
          const std::string& path) {
  if (!ClassFilesPlain(screen, settings, path)) return false;
  ClassLock lock(openClass.classLock, path);
  if (!Allowed(screen, lock, path)) return false;
  const bool newName = openClass.fileNameGiven;
  if (newName && !RunAction(screen, [&] { FinishSaveOrEnd(screen, path, path.back()); })) {
    return false;
  }
  if (!MayWriteOver(openClass, screen, path, newName)) return false;
  return SaveHolding(openClass, screen, settings, path, lock);
}

bool SaveAs(OpenClass& openClass, ScreenContext& screen, const Settings& settings) {
  ClassChoice& remembered = openClass.remembered;
  ClassChoice choice;
  choice.subject =
      Ask(screen, {"Enter Subject: ", kSubjectLength, "", "Save File"}, remembered.subject);
  if (choice.subject.empty() || !AcceptName(screen, choice.subject)) return false;
  if (SubjectIsLink(screen, settings, choice.subject)) return false;
  if (!SubjectPresent(settings.startFolder, choice.subject)) {
    const int code = MakeFolder(JoinPath(settings.startFolder, choice.subject));
    if (code != kFileOk && !RunAction(screen, [&] { RaiseError(screen, code); })) return false;
  }
  if (!AskPeriodAndClass(openClass, screen, "Save File", choice)) return false;
  const std::string path =
      ClassPath(settings.startFolder, choice.subject, choice.className, choice.period);
  if (!ClassFilesPlain(screen, settings, path)) return false;
  // Another program's class is not offered for overwriting.
  ClassLock lock(openClass.classLock, path);
  if (!Allowed(screen, lock, path)) return false;
  // A save of this class that was killed may still have to be finished.
  if (!RunAction(screen, [&] { FinishSaveOrEnd(screen, path, path.back()); })) return false;
  if (!MayWriteOver(openClass, screen, path, true)) return false;
  return SaveHolding(openClass, screen, settings, path, lock);
}

bool SaveFile(OpenClass& openClass, ScreenContext& screen, const Settings& settings) {
  if (openClass.currentFileName.empty()) return SaveAs(openClass, screen, settings);
  return Save(openClass, screen, settings, openClass.currentFileName);
}

bool SaveChangesFirst(OpenClass& openClass, ScreenContext& screen, const Settings& settings) {
  if (!openClass.notSaved) return true;
  const Answer answer = AskYesNo(screen, "Changes Not Saved, Save (y/n)? ", "Query");
  if (answer == Answer::kCancelled) return false;
  // Unsaved work is never replaced: a save that fails or is abandoned
  // abandons what was to replace it too.
  return answer == Answer::kNo || SaveFile(openClass, screen, settings);
}

void LoadFile(OpenClass& openClass, ScreenContext& screen, Settings& settings) {
  if (!SaveChangesFirst(openClass, screen, settings)) return;
  ClassChoice& remembered = openClass.remembered;
  ClassChoice choice;
  choice.subject =
      Ask(screen, {"Enter Subject: ", kSubjectLength, "", "Load File"}, remembered.subject);
  if (choice.subject.empty() || !AcceptName(screen, choice.subject)) return;
  if (SubjectIsLink(screen, settings, choice.subject)) return;
  if (!SubjectPresent(settings.startFolder, choice.subject)) {
    ShowProblem(screen.console, screen.colors, problem::kSubjectMissing, choice.subject);
    return;
  }
  if (!AskPeriodAndClass(openClass, screen, "Load File", choice)) return;
  const std::string path =
      ClassPath(settings.startFolder, choice.subject, choice.className, choice.period);
  if (!ClassFilesPlain(screen, settings, path)) return;
  ClassLock lock(openClass.classLock, path);
  if (!Allowed(screen, lock, path)) return;
  // The folder is listed once, for the finish and the names the read looks for.
  FolderNames listed;
  if (!RunAction(screen, [&] { FinishSaveOrEnd(screen, path, path.back(), &listed); })) return;
  if (FileSizeOf(path) == 0) {
    ShowProblem(screen.console, screen.colors, problem::kClassMissing, choice.className);
    return;
  }
  RunAction(screen, [&] {
    {
      MessageWindow window(screen, "Loading ", path);
      ReadClassFilesOrEnd(openClass, screen, settings, path, listed);
    }
    lock.Keep();
    openClass.currentFileName = path;
    openClass.fileNameGiven = false;
    ShowFileStatus(screen.console, openClass.currentFileName);
    openClass.notSaved = false;
    ClassMatchesFiles(openClass, settings);
  });
}

void LeaveClassFiles(OpenClass& openClass, ScreenContext& screen, const std::string& newPath) {
  auto left = std::make_shared<ClassFilesLeft>();
  left->path = openClass.currentFileName;
  left->known = openClass.classFilesKnown;
  left->pathGiven = openClass.fileNameGiven;
  left->newPath = newPath;
  openClass.currentFileName = newPath;
  openClass.fileNameGiven = !newPath.empty();
  openClass.classFilesKnown = {};
  // The class left is free for another program to load.
  openClass.classLock.Release();
  // A step that changed nothing in the class cannot take the files along:
  // no undo then leads back to the class in its files.
  if (!openClass.history.AttachFiles(std::move(left))) openClass.history.ForgetSaved();
  ShowFileStatus(screen.console, openClass.currentFileName);
}

void FollowStepFiles(OpenClass& openClass, ScreenContext& screen, const StepFiles& files,
                     bool undone) {
  const auto* left = dynamic_cast<const ClassFilesLeft*>(&files);
  if (left == nullptr) return;
  openClass.classFilesKnown = {};
  openClass.classLock.Release();
  openClass.currentFileName = undone ? left->path : left->newPath;
  openClass.fileNameGiven = undone ? left->pathGiven : !left->newPath.empty();
  if (!undone || left->path.empty()) return;
  ClassLock lock(openClass.classLock, left->path);
  if (!Allowed(screen, lock, left->path)) {
    openClass.currentFileName.clear();
    openClass.fileNameGiven = false;
    // The class no longer matches any files this program holds.
    openClass.history.ForgetSaved();
    return;
  }
  lock.Keep();
  openClass.classFilesKnown = left->known;
}

bool Quit(OpenClass& openClass, ScreenContext& screen, const Settings& settings) {
  if (openClass.notSaved) {
    const Answer answer = AskYesNo(screen, "Changes Not Saved, Save? (y/n) ", "Quit MKT");
    if (answer == Answer::kCancelled) return false;
    // A save that fails or is abandoned keeps the program, and the class, open.
    if (answer == Answer::kYes && !SaveFile(openClass, screen, settings)) return false;
  }
  DropRecoveryCopy(openClass, settings);
  screen.console.SetColors(kPlainText.foreground, kPlainText.background);
  screen.console.ClearScreen();
  return true;
}

}  // namespace mkt
