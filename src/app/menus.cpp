#include "app/menus.h"

#include <span>
#include <string_view>
#include <vector>

#include "app/main_screen.h"
#include "app/start_up.h"
#include "calendar/calendar.h"
#include "config/settings_file.h"
#include "filing/load_save.h"
#include "grading/class_maintenance.h"
#include "grading/grade_options_editor.h"
#include "model/grade_computation.h"
#include "printing/print_reports.h"
#include "printing/printer_setup.h"
#include "trap/error_trap.h"
#include "ui/line_editor.h"
#include "ui/popup_menu.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// A line of a menu and what choosing it does.
struct MenuItem {
  std::string_view label;
  void (*action)(Program& program);
};

std::string Ask(Program& program, const char* prompt, const char* title) {
  return AskQuery(program.console, program.settings.colors, {prompt, 1, "12", title});
}

// A report runs as one action: a printer failure shows its box and ends it.
void Print(Program& program, void (*report)(Program&, const DeviceErrorHandler&)) {
  RunAction(program, [&] { report(program, [&](int code) { RaiseError(program, code); }); });
}

void ChooseDisplayType(Program& program) {
  const std::string answer =
      Ask(program, "1. Monochrome  -or-  2. Color (1/2)? ", "Select Display Type");
  if (answer.empty()) return;
  program.settings.displayType = answer == "2" ? kColor : kMonochrome;
  RunAction(program, [&] {
    WriteConfigField(program, ConfigField::kDisplayType, answer == "2" ? "1" : "0");
  });
  ApplyColorScheme(program);
  SelectNormal(program);
  program.console.ClearScreen();
  DrawMainScreen(program, program.grid.page, program.currentFileName, program.grid.topRow);
  program.redrawCode = kRedrawGrid;
}

void NewFileItem(Program& program) {
  if (SaveChangesFirst(program)) {
    program.redrawCode = NewFile(program);
    if (program.redrawCode != kRedrawNothing) RecomputeStdDeviations(program.book);
  }
}

void LoadFileItem(Program& program) {
  LoadFile(program);
  // The statistics line must not show a figure of the class before.
  RecomputeStdDeviations(program.book);
  program.redrawCode = kRedrawGrid;
}

void SaveFileItem(Program& program) {
  SaveFile(program);
}

void SaveAsItem(Program& program) {
  SaveAs(program);
}

void ClassListItem(Program& program) {
  Print(program, PrintClassList);
}

void PrintGradesItem(Program& program) {
  Print(program, PrintGrades);
}

void GradeOptionsItem(Program& program) {
  SaveScreen(program.console, program.mainScreenSave);
  GradeOptionsEditor(program);
  RestoreScreen(program.console, program.mainScreenSave);
  // Student averages follow new weights at once; class averages have none.
  for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(program.book, row);
  program.redrawCode = kRedrawPage;
  // The statistics line of the column under the cursor, with the deviation
  // the editor left.
  if (program.grid.gradeColumn != 0) {
    Redraw(program);
    program.redrawCode = kRedrawStatistics;
  }
}

void GradeDisplayItem(Program& program) {
  const std::string answer =
      Ask(program, "1. Percentage  -or-  2. Letter (1/2)? ", "Select Grade Display");
  if (answer.empty()) return;
  const auto display = static_cast<std::int16_t>(answer[0] - '1');
  // The display is saved with the class.
  if (display != program.book.GradeDisplay()) program.notSaved = true;
  program.book.SetGradeDisplay(display);
  program.redrawCode = kRedrawPage;
}

void AlphabetizeItem(Program& program) {
  AlphabetizeRoster(program);
  program.redrawCode = kRedrawGrid;
}

constexpr MenuItem kFileItems[] = {
    {"    New File      ", NewFileItem},
    {"    Load File     ", LoadFileItem},
    {"    Save File     ", SaveFileItem},
    {"    Save As       ", SaveAsItem},
};
constexpr MenuItem kPrintItems[] = {
    {"   Class List     ", ClassListItem},
    {"   Print Grades   ", PrintGradesItem},
    {"   Printer Port   ", ChoosePrinterPort},
    {"   Printer Type   ", ChoosePrinterType},
};
constexpr MenuItem kOptionsItems[] = {
    {"   Grade Options  ", GradeOptionsItem},
    {"   Grade Display  ", GradeDisplayItem},
    {"   Alphabetize    ", AlphabetizeItem},
    {"   Display Type   ", ChooseDisplayType},
};

// The menu at column 30, row 8; the chosen item's action runs, Esc runs none.
void Choose(Program& program, std::span<const MenuItem> items, const char* title) {
  std::vector<std::string_view> labels;
  for (const MenuItem& item : items) labels.push_back(item.label);
  const int chosen = PopupMenu(program.console, 30, 8, labels, title, program.settings.colors);
  if (chosen <= 0) return;
  const MenuItem& item = items[static_cast<std::size_t>(chosen - 1)];
  item.action(program);
  // What the item changed is undone as one step, told by the item's name.
  const std::size_t first = item.label.find_first_not_of(' ');
  const std::size_t last = item.label.find_last_not_of(' ');
  if (first != std::string_view::npos) {
    program.history.NameStep(item.label.substr(first, last - first + 1));
  }
}

}  // namespace

void FileMenu(Program& program) {
  Choose(program, kFileItems, "File Menu");
  SelectNormal(program);
}

void PrintMenu(Program& program) {
  Choose(program, kPrintItems, "Print Menu");
}

void OptionsMenu(Program& program) {
  Choose(program, kOptionsItems, "Options Menu");
  SelectNormal(program);
}

void CalendarKey(Program& program) {
  SaveScreen(program.console, program.mainScreenSave);
  ShowCalendar(program);
  RestoreScreen(program.console, program.mainScreenSave);
}

void QuitKey(Program& program) {
  Quit(program);
}

}  // namespace mkt
