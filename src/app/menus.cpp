#include "app/menus.h"

#include <span>
#include <string_view>
#include <vector>

#include "app/main_screen.h"
#include "app/start_up.h"
#include "calendar/calendar.h"
#include "config/settings_file.h"
#include "filing/load_save.h"
#include "grading/categories_window.h"
#include "grading/class_maintenance.h"
#include "grading/grade_options_editor.h"
#include "grading/student_window.h"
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
  return AskQuery(program.screen.console, program.screen.colors, {prompt, 1, "12", title});
}

// A report runs as one action: a printer failure shows its box and ends it.
void Print(Program& program,
           bool (*report)(const OpenClass&, ScreenContext&, Settings&, const DeviceErrorHandler&)) {
  ScreenContext& screen = program.screen;
  RunAction(screen, [&] {
    if (report(program.openClass, screen, program.settings,
               [&](int code) { RaiseError(screen, code); })) {
      program.view.statusNoted = true;
    }
  });
}

void ChooseDisplayType(Program& program) {
  const std::string answer =
      Ask(program, "1. Monochrome  -or-  2. Color (1/2)? ", "Select Display Type");
  if (answer.empty()) return;
  program.settings.displayType = answer == "2" ? kColor : kMonochrome;
  RunAction(program.screen, [&] {
    WriteConfigField(program.screen, program.settings, ConfigField::kDisplayType,
                     answer == "2" ? "1" : "0");
  });
  ApplyColorScheme(program);
  SelectNormal(program);
  program.screen.console.ClearScreen();
  DrawMainScreen(program, program.view.grid.page, program.openClass.currentFileName,
                 program.view.grid.topRow);
  program.view.redrawCode = kRedrawGrid;
}

void NewFileItem(Program& program) {
  if (SaveChangesFirst(program.openClass, program.screen, program.settings)) {
    program.view.redrawCode = NewFile(program.openClass, program.view, program.screen);
    if (program.view.redrawCode != kRedrawNothing) RecomputeStdDeviations(program.openClass.book);
  }
}

void NewPeriodItem(Program& program) {
  if (!SaveChangesFirst(program.openClass, program.screen, program.settings)) return;
  program.view.redrawCode = NewPeriod(program.openClass, program.screen);
  // The statistics line must not show a figure of the grades just cleared.
  if (program.view.redrawCode != kRedrawNothing && program.view.grid.gradeColumn != 0) {
    Redraw(program);
    program.view.redrawCode = kRedrawStatistics;
  }
}

void LoadFileItem(Program& program) {
  LoadFile(program.openClass, program.screen, program.settings);
  // The statistics line must not show a figure of the class before.
  RecomputeStdDeviations(program.openClass.book);
  program.view.redrawCode = kRedrawGrid;
}

// A save says so on the status line until the next key.
void SaveFileItem(Program& program) {
  if (SaveFile(program.openClass, program.screen, program.settings)) {
    program.view.statusNoted = true;
  }
}

void SaveAsItem(Program& program) {
  if (SaveAs(program.openClass, program.screen, program.settings)) program.view.statusNoted = true;
}

void ClassListItem(Program& program) {
  Print(program, PrintClassList);
}

void PrintGradesItem(Program& program) {
  Print(program, PrintGrades);
}

// For the student under the cursor, or every student.
void StudentReportItem(Program& program) {
  ScreenContext& screen = program.screen;
  RunAction(screen, [&] {
    if (PrintStudentReport(program.openClass, screen, program.settings,
                           program.view.grid.StudentRow(),
                           [&](int code) { RaiseError(screen, code); })) {
      program.view.statusNoted = true;
    }
  });
}

void PrinterPortItem(Program& program) {
  ChoosePrinterPort(program.screen, program.settings);
}

void PrinterTypeItem(Program& program) {
  ChoosePrinterType(program.screen, program.settings);
}

void GradeOptionsItem(Program& program) {
  SaveScreen(program.screen.console, program.view.mainScreenSave);
  GradeOptionsEditor(program.openClass, program.view, program.screen);
  RestoreScreen(program.screen.console, program.view.mainScreenSave);
  // Student averages follow new weights at once; class averages have none.
  for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(program.openClass.book, row);
  program.view.redrawCode = kRedrawPage;
  // The statistics line of the column under the cursor, with the deviation
  // the editor left.
  if (program.view.grid.gradeColumn != 0) {
    Redraw(program);
    program.view.redrawCode = kRedrawStatistics;
  }
}

// After a window that changes what the averages count: every figure worked
// out again, the names and grid drawn, and the statistics line of the column
// under the cursor.
void ShowFiguresAgain(Program& program) {
  RecomputeAllFigures(program.openClass.book);
  program.view.redrawCode = kRedrawGrid;
  if (program.view.grid.gradeColumn != 0) {
    Redraw(program);
    program.view.redrawCode = kRedrawStatistics;
  }
}

void StudentItem(Program& program) {
  SaveScreen(program.screen.console, program.view.mainScreenSave);
  const bool opened =
      StudentWindow(program.openClass, program.view.grid.StudentRow(), program.screen);
  RestoreScreen(program.screen.console, program.view.mainScreenSave);
  if (opened) ShowFiguresAgain(program);
}

void CategoriesItem(Program& program) {
  SaveScreen(program.screen.console, program.view.mainScreenSave);
  CategoriesWindow(program.openClass, program.screen);
  RestoreScreen(program.screen.console, program.view.mainScreenSave);
  ShowFiguresAgain(program);
}

void GradeDisplayItem(Program& program) {
  const std::string answer =
      Ask(program, "1. Percentage  -or-  2. Letter (1/2)? ", "Select Grade Display");
  if (answer.empty()) return;
  const auto display = static_cast<std::int16_t>(answer[0] - '1');
  // The display is saved with the class.
  if (display != program.openClass.book.GradeDisplay()) program.openClass.notSaved = true;
  program.openClass.book.SetGradeDisplay(display);
  program.view.redrawCode = kRedrawPage;
}

void AlphabetizeItem(Program& program) {
  AlphabetizeRoster(program.openClass, program.screen);
  program.view.redrawCode = kRedrawGrid;
}

constexpr MenuItem kFileItems[] = {
    {"    New File      ", NewFileItem},   {"    Load File     ", LoadFileItem},
    {"    Save File     ", SaveFileItem},  {"    Save As       ", SaveAsItem},
    {"    New Period    ", NewPeriodItem},
};
// One item a line, as the menu shows them.
// clang-format off
constexpr MenuItem kPrintItems[] = {
    {"   Class List     ", ClassListItem},
    {"   Print Grades   ", PrintGradesItem},
    {"   Printer Port   ", PrinterPortItem},
    {"   Printer Type   ", PrinterTypeItem},
    {"   Student Report ", StudentReportItem},
};
// clang-format on
constexpr MenuItem kOptionsItems[] = {
    {"   Grade Options  ", GradeOptionsItem}, {"   Grade Display  ", GradeDisplayItem},
    {"   Alphabetize    ", AlphabetizeItem},  {"   Display Type   ", ChooseDisplayType},
    {"   Student        ", StudentItem},      {"   Categories     ", CategoriesItem},
};

// The menu at column 30, row 8; the chosen item's action runs, Esc runs none.
void Choose(Program& program, std::span<const MenuItem> items, const char* title) {
  std::vector<std::string_view> labels;
  for (const MenuItem& item : items) labels.push_back(item.label);
  const int chosen = PopupMenu(program.screen.console, 30, 8, labels, title, program.screen.colors);
  if (chosen <= 0) return;
  const MenuItem& item = items[static_cast<std::size_t>(chosen - 1)];
  item.action(program);
  // What the item changed is undone as one step, told by the item's name.
  const std::size_t first = item.label.find_first_not_of(' ');
  const std::size_t last = item.label.find_last_not_of(' ');
  if (first != std::string_view::npos) {
    program.openClass.history.NameStep(item.label.substr(first, last - first + 1));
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
  SaveScreen(program.screen.console, program.view.mainScreenSave);
  ShowCalendar(program.screen, program.settings);
  RestoreScreen(program.screen.console, program.view.mainScreenSave);
}

void QuitKey(Program& program) {
  program.quitRequested = Quit(program.openClass, program.screen, program.settings);
}

}  // namespace mkt
