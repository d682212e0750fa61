#pragma once
// Load File, Save File and Save As: classes filed by subject folder, class
// name and grading period below the start folder; and Quit. The questions,
// the Loading and Saving window and the problem boxes; the files themselves
// are storage/'s.

#include <string>

#include "model/program.h"
#include "storage/class_files.h"

namespace mkt {

void LoadFile(Program& program);
// Asks "Changes Not Saved, Save (y/n)? " when the class has unsaved changes and
// saves on yes. False when the teacher cancels or the save does not happen:
// the class must then stay.
bool SaveChangesFirst(Program& program);
// Saves to the current file name, or runs Save As for a class never saved.
// True when the class was written.
bool SaveFile(Program& program);
bool SaveAs(Program& program);
bool Save(Program& program, const std::string& path);
// Asks about unsaved changes and ends the program (program.quitRequested),
// unless the teacher cancels or the save chosen first does not happen.
void Quit(Program& program);

// The class files of storage/class_files.h for the program's class, each
// failure shown in its box and ending the action (ActionEnded), as the
// load and save flows want them; a file that ends early is reported once
// and the load goes on.
void FinishSaveOrEnd(Program& program, const std::string& classFilePath, char period);
void WriteClassFiles(Program& program, const std::string& classFilePath, char period,
                     bool keepStudentIds);
void ReadClassFilesFrom(Program& program, const std::string& classFilePath, char period);

// SubjectPresent and ClassPath of storage/class_files.h in the start folder.
bool SubjectPresent(const Program& program, const std::string& subject);
std::string ClassPath(const Program& program, const std::string& subject,
                      const std::string& className, const std::string& period);

// The problem box for a class that another program holds: "ALG1 in use
// elsewhere", code 70 (the box has room for 25 characters).
void TellClassInUse(Program& program, const std::string& classPath);

}  // namespace mkt
