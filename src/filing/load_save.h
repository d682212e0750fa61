#pragma once
// Load File, Save File and Save As: classes filed by subject folder, class
// name and grading period below the start folder; and Quit.

#include <string>

#include "model/program.h"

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

// A subject is present when a folder of that name, ignoring letter case,
// stands directly in the start folder.
bool SubjectPresent(const Program& program, const std::string& subject);
// Subject and class names must be plain names inside the start folder.
bool IsPlainName(const std::string& name);
// start folder + "/" + subject + "/" + class + ".GP" + period, taking the
// letter case of the folder and file that exist.
std::string ClassPath(const Program& program, const std::string& subject,
                      const std::string& className, const std::string& period);

}  // namespace mkt
