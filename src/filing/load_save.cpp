#include "filing/load_save.h"

#include "fileaccess/files.h"
#include "fileaccess/plain_path.h"
#include "filing/class_recovery.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "storage/student_ids.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// The question, with the answer given last time (left in answer) offered.
std::string Ask(Program& program, const Query& query, std::string& answer) {
  return AskQuery(program.console, program.settings.colors, query, answer);
}

Answer AskYesNo(Program& program, const std::string& prompt, const std::string& title) {
  return mkt::AskYesNo(program.console, program.settings.colors, prompt, title);
}

// A subject or class that could reach outside its folder is refused before
// anything is looked up, created, read or written.
bool AcceptName(Program& program, const std::string& name) {
  if (IsPlainName(name)) return true;
  ShowProblem(program.console, program.settings.colors, problem::kBadName, name);
  return false;
}

// The Loading or Saving window over the main screen, there for as long as
// the object lives: however the load or save ends, the screen under it comes
// back. A long path is shown by its end, so the window still fits the screen.
class MessageWindow {
 public:
  MessageWindow(Program& program, const std::string& verb, const std::string& path)
      : console_(program.console) {
    constexpr std::size_t kMaxShown = 80 - 20 + 1 - 12;
    const std::string shown =
        path.size() <= kMaxShown ? path : "..." + path.substr(path.size() - (kMaxShown - 3));
    SaveScreen(console_, under_);
    DrawWindow(console_, {10, 20, 4, static_cast<int>(shown.size()) + 12},
               {kAlertFrame, kFrameDouble, kShadowSampledRight}, "Message");
    const ColorPair& message = program.settings.colors.message;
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
bool SubjectIsLink(Program& program, const std::string& subject) {
  const std::string found = FindIgnoringCase(program.settings.startFolder, subject);
  if (found.empty() || !StatusOf(JoinPath(program.settings.startFolder, found)).isLink) {
    return false;
  }
  ShowProblem(program.console, program.settings.colors, problem::kNotAFolder, subject);
  return true;
}

// The four files of the class must be regular files (or missing) in real
// folders below the start folder; anything else is named in the box and
// nothing is read, written or replaced.
bool ClassFilesPlain(Program& program, const std::string& path) {
  const char period = path.back();
  for (const std::string& file : {path, ColumnFileName(path, period), ClassBackupName(path, period),
                                  ColumnBackupName(path, period)}) {
    const std::string odd = FirstOddPart(program.settings.startFolder, file);
    if (odd.empty()) continue;
    const std::string name = BaseNameOf(odd);
    const bool isFile = name == BaseNameOf(file);
    ShowProblem(program.console, program.settings.colors,
                isFile ? problem::kNotAFile : problem::kNotAFolder, name);
    return false;
  }
  return true;
}

// Every failure writing the class ends the save, whatever the code: a save
// that goes on after a failed write would report a class as saved that is
// not. A file that cannot be read ends the load the same way.
void EndWithFailure(Program& program, int code) {
  RaiseError(program, code);
  EndAction(program, code, Afterwards::kCloseMessageWindow);
}

// Takes the class for this program, or tells the teacher another one has it.
bool Allowed(Program& program, const ClassLock& lock, const std::string& path) {
  if (lock.Allowed()) return true;
  TellClassInUse(program, path);
  return false;
}

// The period and class prompts shared by Load File and Save As. False when
// abandoned or refused.
bool AskPeriodAndClass(Program& program, const std::string& title, ClassChoice& choice) {
  ClassChoice& remembered = program.remembered;
  choice.period =
      Ask(program, {"Enter Grading Period (1-8): ", 1, "12345678", title}, remembered.period);
  if (choice.period.empty()) return false;
  choice.className = Ask(program, {"Enter Class (8 chars max): ", kClassNameLength, "", title},
                         remembered.className);
  if (choice.className.empty()) return false;
  return AcceptName(program, choice.className);
}

}  // namespace

std::string ClassPath(const Program& program, const std::string& subject,
                      const std::string& className, const std::string& period) {
  return ClassPath(program.settings.startFolder, subject, className, period);
}

bool SubjectPresent(const Program& program, const std::string& subject) {
  return SubjectPresent(program.settings.startFolder, subject);
}

void TellClassInUse(Program& program, const std::string& classPath) {
  ShowProblem(program.console, program.settings.colors, problem::kInUseElsewhere,
              ClassNameOf(classPath));
}

void FinishSaveOrEnd(Program& program, const std::string& classFilePath, char period) {
  if (int code = FinishSave(classFilePath, period); code != kFileOk) EndWithFailure(program, code);
}

void WriteClassFiles(Program& program, const std::string& classFilePath, char period,
                     bool keepStudentIds) {
  ClassFilesWrite write;
  write.keepStudentIds = keepStudentIds;
  const int code =
      WriteClassFiles(program.book, program.settings.printerDevice, classFilePath, period, write);
  if (code != kFileOk) EndWithFailure(program, code);
  program.classFilesKnown = write.stamps;
  if (!keepStudentIds && classFilePath == program.studentIdsNotWhole) {
    program.studentIdsNotWhole.clear();
  }
}

void ReadClassFilesFrom(Program& program, const std::string& classFilePath, char period) {
  const ClassFilesRead read =
      ReadClassFilesFrom(program.book, program.settings.printerDevice, classFilePath, period);
  if (read.code != kFileOk) EndWithFailure(program, read.code);
  program.classFilesKnown = read.stamps;
  program.studentIdsNotWhole = read.studentIdsWhole ? std::string() : classFilePath;
  if (read.readPastEnd) RaiseError(program, failure::kReadPastEnd);
  if (!read.studentIdsProblem.empty()) {
    ShowProblem(program.console, program.settings.colors, problem::kStudentIdsNotRead,
                BaseNameOf(StudentIdsFileName(classFilePath, period)));
  }
}

namespace {

// The class in memory is this one, and another program has changed its
// files since this one loaded or saved them.
bool ChangedByAnother(const Program& program, const std::string& path) {
  return path == program.currentFileName &&
         ChangedOnDisk(program.classFilesKnown, path, path.back());
}

// Such files are overwritten only when the teacher says so.
bool OverwriteChangedFiles(Program& program, const std::string& path) {
  if (!ChangedByAnother(program, path)) return true;
  const std::string prompt = ClassNameOf(path) + " changed on disk, Overwrite (y/n)? ";
  return AskYesNo(program, prompt, "Save File") == Answer::kYes;
}

// A side file of the class that was not read whole is written anew only on
// the teacher's word; otherwise it and its backup stay as they are.
bool KeepStudentIdsFile(Program& program, const std::string& path) {
  if (path != program.studentIdsNotWhole) return false;
  const std::string prompt =
      BaseNameOf(StudentIdsFileName(path, path.back())) + " not read whole, write it anew (y/n)? ";
  return AskYesNo(program, prompt, "Save File") != Answer::kYes;
}

bool SaveHolding(Program& program, const std::string& path, ClassLock& lock) {
  const bool keepStudentIds = KeepStudentIdsFile(program, path);
  return RunAction(program, [&] {
    {
      MessageWindow window(program, "Saving ", path);
      WriteClassFiles(program, path, path.back(), keepStudentIds);
      program.notSaved = false;
      program.rosterChanged = false;
      program.currentFileName = path;
      lock.Keep();
      ClassMatchesFiles(program);
    }
    // The word that the save happened, until the next key.
    ShowStatus(program.console, "Saved " + BaseNameOf(path));
    program.statusNoted = true;
  });
}

}  // namespace

bool Save(Program& program, const std::string& path) {
  if (!ClassFilesPlain(program, path)) return false;
  ClassLock lock(program.classLock, path);
  if (!Allowed(program, lock, path)) return false;
  if (!OverwriteChangedFiles(program, path)) return false;
  return SaveHolding(program, path, lock);
}

bool SaveAs(Program& program) {
  ClassChoice& remembered = program.remembered;
  ClassChoice choice;
  choice.subject =
      Ask(program, {"Enter Subject: ", kSubjectLength, "", "Save File"}, remembered.subject);
  if (choice.subject.empty() || !AcceptName(program, choice.subject)) return false;
  if (SubjectIsLink(program, choice.subject)) return false;
  if (!SubjectPresent(program, choice.subject)) {
    const int code = MakeFolder(JoinPath(program.settings.startFolder, choice.subject));
    if (code != kFileOk && !RunAction(program, [&] { RaiseError(program, code); })) return false;
  }
  if (!AskPeriodAndClass(program, "Save File", choice)) return false;
  const std::string path = ClassPath(program, choice.subject, choice.className, choice.period);
  if (!ClassFilesPlain(program, path)) return false;
  // Another program's class is not offered for overwriting.
  ClassLock lock(program.classLock, path);
  if (!Allowed(program, lock, path)) return false;
  // A save of this class that was killed may still have to be finished.
  if (!RunAction(program, [&] { FinishSaveOrEnd(program, path, path.back()); })) return false;
  // Files changed by another program take that question instead of this one.
  if (ChangedByAnother(program, path)) {
    if (!OverwriteChangedFiles(program, path)) return false;
  } else if (FileSizeOf(path) > 0) {
    if (AskYesNo(program, "File Exists, Overwrite? (y/n) ", "Save File") != Answer::kYes) {
      return false;
    }
  }
  return SaveHolding(program, path, lock);
}

bool SaveFile(Program& program) {
  if (program.currentFileName.empty()) return SaveAs(program);
  return Save(program, program.currentFileName);
}

bool SaveChangesFirst(Program& program) {
  if (!program.notSaved) return true;
  const Answer answer = AskYesNo(program, "Changes Not Saved, Save (y/n)? ", "Query");
  if (answer == Answer::kCancelled) return false;
  // Unsaved work is never replaced: a save that fails or is abandoned
  // abandons what was to replace it too.
  return answer == Answer::kNo || SaveFile(program);
}

void LoadFile(Program& program) {
  if (!SaveChangesFirst(program)) return;
  ClassChoice& remembered = program.remembered;
  ClassChoice choice;
  choice.subject =
      Ask(program, {"Enter Subject: ", kSubjectLength, "", "Load File"}, remembered.subject);
  if (choice.subject.empty() || !AcceptName(program, choice.subject)) return;
  if (SubjectIsLink(program, choice.subject)) return;
  if (!SubjectPresent(program, choice.subject)) {
    ShowProblem(program.console, program.settings.colors, problem::kSubjectMissing, choice.subject);
    return;
  }
  if (!AskPeriodAndClass(program, "Load File", choice)) return;
  const std::string path = ClassPath(program, choice.subject, choice.className, choice.period);
  if (!ClassFilesPlain(program, path)) return;
  ClassLock lock(program.classLock, path);
  if (!Allowed(program, lock, path)) return;
  if (!RunAction(program, [&] { FinishSaveOrEnd(program, path, path.back()); })) return;
  if (FileSizeOf(path) == 0) {
    ShowProblem(program.console, program.settings.colors, problem::kClassMissing, choice.className);
    return;
  }
  RunAction(program, [&] {
    {
      MessageWindow window(program, "Loading ", path);
      ReadClassFilesFrom(program, path, path.back());
    }
    lock.Keep();
    program.currentFileName = path;
    ShowFileStatus(program.console, program.currentFileName);
    program.notSaved = false;
    ClassMatchesFiles(program);
  });
}

void Quit(Program& program) {
  if (program.notSaved) {
    const Answer answer = AskYesNo(program, "Changes Not Saved, Save? (y/n) ", "Quit MKT");
    if (answer == Answer::kCancelled) return;
    // A save that fails or is abandoned keeps the program, and the class, open.
    if (answer == Answer::kYes && !SaveFile(program)) return;
  }
  DropRecoveryCopy(program);
  program.console.SetColors(kPlainText.foreground, kPlainText.background);
  program.console.ClearScreen();
  program.quitRequested = true;
}

}  // namespace mkt
