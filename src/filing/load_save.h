#pragma once
// Load File, Save File and Save As: classes filed by subject folder, class
// name and grading period below the start folder; and Quit. The questions,
// the Loading and Saving window and the problem boxes; the files themselves
// are storage/'s.

#include <string>

#include "config/settings.h"
#include "filing/open_class.h"
#include "ui/screen_context.h"

namespace mkt {

// Reads the class chosen into the open class, its printer device into the
// settings.
void LoadFile(OpenClass& openClass, ScreenContext& screen, Settings& settings);
// Asks "Changes Not Saved, Save (y/n)? " when the class has unsaved changes and
// saves on yes. False when the teacher cancels or the save does not happen:
// the class must then stay.
bool SaveChangesFirst(OpenClass& openClass, ScreenContext& screen, const Settings& settings);
// Saves to the current file name, or runs Save As for a class never saved.
// True when the class was written.
bool SaveFile(OpenClass& openClass, ScreenContext& screen, const Settings& settings);
bool SaveAs(OpenClass& openClass, ScreenContext& screen, const Settings& settings);
bool Save(OpenClass& openClass, ScreenContext& screen, const Settings& settings,
          const std::string& path);
// The class leaves the files it was loaded from or saved to (New File: for
// none, newPath empty; New Period: for the files of another period, not yet
// written). They are let go for other programs; the open step of the history
// remembers them, so undoing it gives them back.
void LeaveClassFiles(OpenClass& openClass, ScreenContext& screen, const std::string& newPath);
// The step was undone (or redone): the class is in the files it left (or
// leaves them again). The class taken meanwhile by another program is told
// in its box and stays without a file, unsaved.
void FollowStepFiles(OpenClass& openClass, ScreenContext& screen, const StepFiles& files,
                     bool undone);
// Asks about unsaved changes; true when the program is to end (the screen
// is then cleared), false when the teacher cancels or the save chosen first
// does not happen.
bool Quit(OpenClass& openClass, ScreenContext& screen, const Settings& settings);

}  // namespace mkt
