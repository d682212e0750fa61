#include "app/menus.h"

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

int Choose(Program& program, const std::string* items, const char* title) {
  return PopupMenu(program.console, 30, 8, 4, items, title, program.settings.displayType);
}

std::string Ask(Program& program, const char* prompt, const char* title) {
  return AskQuery(program.console, prompt, 1, "12", title, program.settings.displayType);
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

}  // namespace

void FileMenu(Program& program) {
  switch (Choose(program, program.settings.menus.file.data(), "File Menu")) {
    case 1:
      if (SaveChangesFirst(program)) {
        program.redrawCode = NewFile(program);
        if (program.redrawCode != kRedrawNothing) RecomputeStdDeviations(program.book);
      }
      break;
    case 2:
      LoadFile(program);
      // The statistics line must not show a figure of the class before.
      RecomputeStdDeviations(program.book);
      program.redrawCode = kRedrawGrid;
      break;
    case 3:
      SaveFile(program);
      break;
    case 4:
      SaveAs(program);
      break;
    default:
      break;
  }
  SelectNormal(program);
}

void PrintMenu(Program& program) {
  switch (Choose(program, program.settings.menus.print.data(), "Print Menu")) {
    case 1:
      Print(program, PrintClassList);
      break;
    case 2:
      Print(program, PrintGrades);
      break;
    case 3:
      ChoosePrinterPort(program);
      break;
    case 4:
      ChoosePrinterType(program);
      break;
    default:
      break;
  }
}

void OptionsMenu(Program& program) {
  switch (Choose(program, program.settings.menus.options.data(), "Options Menu")) {
    case 1:
      SaveScreen(program.console, program.mainScreenSave);
      GradeOptionsEditor(program);
      RestoreScreen(program.console, program.mainScreenSave);
      // Student averages follow new weights at once; class averages have none.
      for (int row = 1; row <= kRows; ++row) UpdateStudentAverage(program.book, row);
      program.redrawCode = kRedrawPage;
      // The statistics line of the column under the cursor, with the
      // deviation the editor left.
      if (program.grid.gradeColumn != 0) {
        Redraw(program);
        program.redrawCode = kRedrawStatistics;
      }
      break;
    case 2: {
      const std::string answer =
          Ask(program, "1. Percentage  -or-  2. Letter (1/2)? ", "Select Grade Display");
      if (!answer.empty()) {
        const auto display = static_cast<std::int16_t>(answer[0] - '1');
        // The display is saved with the class.
        if (display != program.book.GradeDisplay()) program.notSaved = true;
        program.book.SetGradeDisplay(display);
        program.redrawCode = kRedrawPage;
      }
      break;
    }
    case 3:
      AlphabetizeRoster(program);
      program.redrawCode = kRedrawGrid;
      break;
    case 4:
      ChooseDisplayType(program);
      break;
    default:
      break;
  }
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
