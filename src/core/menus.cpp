/*
 * Shows the pop-up menus and acts on the entry picked. Choose puts up a menu and returns a number
 * that the branches compare; what they change on the main screen is left as a code in
 * program.redrawCode, for the main loop to draw once the menu function has returned.
 */
#include "core/menus.h"

#include "grading/class_maintenance.h"
#include "grading/grade_computation.h"
#include "grading/grade_options_editor.h"
#include "ui/line_editor.h"
#include "ui/popup_menu.h"
#include "ui/screen.h"

namespace mkt {
namespace {

void SelectNormal(Program& program) {
  const ColorPair& normal = program.settings.colors.normal;
  program.console.SetColors(normal.foreground, normal.background);
}

int Choose(Program& program, const std::string* items, const char* title) {
  return PopupMenu(program.console, 30, 8, 4, items, title, program.settings.displayType);
}

}  // namespace

void FileMenu(Program& program) {
  const int choice = Choose(program, program.settings.menus.file.data(), "File Menu");
  SelectNormal(program);
  if (choice == 1) NewFile(program);
}

void PrintMenu(Program& program) {
  Choose(program, program.settings.menus.print.data(), "Print Menu");
}

void OptionsMenu(Program& program) {
  const int choice = Choose(program, program.settings.menus.options.data(), "Options Menu");
  if (choice == 1) {
    // Saved before the editor draws over the main screen, and put back as soon as it returns.
    SaveScreen(program.console, program.mainScreenSave);
    GradeOptionsEditor(program);
    RestoreScreen(program.console, program.mainScreenSave);
    // Student averages follow new weights at once; class averages have none.
    for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(program.book, row);
    program.redrawCode = kRedrawPage;
  } else if (choice == 2) {
    const std::string answer =
        AskQuery(program.console, "1. Percentage  -or-  2. Letter (1/2)? ", 1, "12",
                 "Select Grade Display", program.settings.displayType);
    if (!answer.empty()) {
      // Counted from 0: "1" stores 0 for percentages and "2" stores 1 for letters. An empty answer
      // leaves the display as it was.
      program.book.gradeDisplay = static_cast<std::int16_t>(answer[0] - '1');
      program.redrawCode = kRedrawPage;
    }
  } else if (choice == 3) {
    AlphabetizeRoster(program);
    program.redrawCode = kRedrawGrid;
  }
  // Comes last, so the normal colours are set whichever branch ran.
  SelectNormal(program);
}

void CalendarKey(Program&) {}

// Only raises the flag; MainLoop finishes its pass, redraw included, and then ends.
void QuitKey(Program& program) { program.quitRequested = true; }

}  // namespace mkt
