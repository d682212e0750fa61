#include "core/menus.h"

#include "ui/line_editor.h"
#include "ui/popup_menu.h"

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
  Choose(program, program.settings.menus.file.data(), "File Menu");
  SelectNormal(program);
}

void PrintMenu(Program& program) {
  Choose(program, program.settings.menus.print.data(), "Print Menu");
}

void OptionsMenu(Program& program) {
  const int choice = Choose(program, program.settings.menus.options.data(), "Options Menu");
  if (choice == 2) {
    const std::string answer =
        AskQuery(program.console, "1. Percentage  -or-  2. Letter (1/2)? ", 1, "12",
                 "Select Grade Display", program.settings.displayType);
    if (!answer.empty()) {
      program.book.gradeDisplay = static_cast<std::int16_t>(answer[0] - '1');
      program.redrawCode = kRedrawPage;
    }
  }
  SelectNormal(program);
}

void CalendarKey(Program&) {}

void QuitKey(Program& program) { program.quitRequested = true; }

}  // namespace mkt
