#include "app/start_up.h"

#include <memory>
#include <utility>

#include "calendar/calendar.h"
#include "config/settings_file.h"
#include "fileaccess/file_lock.h"
#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "filing/class_recovery.h"
#include "platform/folder_watch.h"
#include "printing/printer_setup.h"
#include "storage/class_lock.h"
#include "trap/error_trap.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

constexpr int kTitleTop = 3;
constexpr int kTitleLeft = 8;
constexpr int kTitleWidth = 62;

// "MKT" in block letters, rows 4 to 10 from column 11: '#' full block,
// '^' upper half, '_' lower half, '.' light shade for the shadow at the feet.
constexpr std::array<const char*, 7> kBlockLetters{
    "##_   _## ##   _#^ #########",  //
    "###_ _### ##  _#^  ^^^###^^^",  //
    "##^###^## ##_#^       ###   ",  //
    "## ^#^ ## ###_        ###   ",  //
    "##  ^  ## ## ^#_      ###   ",  //
    "##     ## ##   ^#_    ###   ",  //
    "..     .. ..    ..    ...   ",  //
};

char BlockChar(char pattern) {
  switch (pattern) {
    case '#':
      return kBlockFull;
    case '^':
      return kBlockUpper;
    case '_':
      return kBlockLower;
    case '.':
      return kShadeLight;
    default:
      return ' ';
  }
}

void Place(std::string& row, int column, const std::string& text) {
  row.replace(static_cast<std::size_t>(column - kTitleLeft), text.size(), text);
}

// The class loaded or saved cannot be held again where its files are (its
// folder was moved or removed): another program could open it now.
void TellClassLockLost(Program& program) {
  const std::string& path = program.openClass.currentFileName;
  ShowStatus(program.screen.console,
             ClassNameOf(path) + " not held: " + BaseNameOf(FolderOf(path)) + " is gone");
  program.view.statusNoted = true;
  program.screen.console.Flush();
}

// Every table from scratch.
void ResetProgram(Program& program, const std::string& startFolder) {
  // The new class is made on the heap, which takes its pages back: on the
  // stack they would stay in the program's memory until it ends.
  program.openClass.book = *std::make_unique<const Gradebook>();
  // The device table stays: it is where the ports lead, not a setting read here.
  PrinterDeviceTable devices = std::move(program.settings.printerDevices);
  program.settings = Settings();
  program.settings.printerDevices = std::move(devices);
  program.screen.colors = ColorScheme();
  program.view.grid = GridPosition();
  program.view.redrawCode = kRedrawNothing;
  program.openClass.rosterChanged = false;
  program.openClass.currentFileName.clear();
  program.view.mainScreenSave = ScreenSave{};
  program.quitRequested = false;
  // The settings file is read from the start folder before the folder is recorded below.
  program.settings.startFolder = startFolder;
}

// The title in the pair that swaps the normal pair's colours.
void ShowTitleBox(Program& program) {
  const ColorPair normal = program.screen.colors.normal;
  const auto& title = TitleBoxRows();
  for (std::size_t r = 0; r < title.size(); ++r) {
    WriteAt(program.screen.console, kTitleTop + static_cast<int>(r), kTitleLeft, title[r],
            {normal.background, normal.foreground});
  }
}

// The settings-file check and the display type, then the title in the
// colours they choose. With no file yet the display type is the defaults'
// (monochrome), so the title goes out first and the defaults are written,
// flushed to the disk, while it is up.
void ReadSettingsAndShowTitle(Program& program) {
  const bool firstStart = FileSizeOf(ConfigFilePath(program.settings)) == 0;
  if (firstStart) {
    program.settings.displayType = kMonochrome;
    ApplyColorScheme(program);
    ShowTitleBox(program);
    program.screen.console.Flush();
  }
  const DisplayType shown = program.settings.displayType;
  RunStep([&] {
    CheckConfigFile(program.screen, program.settings);
    ReadDisplayType(program.screen, program.settings);
  });
  if (firstStart && program.settings.displayType == shown) return;
  ApplyColorScheme(program);
  ShowTitleBox(program);
}

void ReadPrinterSettings(Program& program) {
  RunStep([&] {
    program.settings.printerDevice = DeviceForPortSetting(
        ReadConfigField(program.screen, program.settings, ConfigField::kPrinterPort));
  });
  program.settings.cr = "\r";
  program.settings.lf = "\n";
  program.settings.ff = "\f";
  RunStep([&] {
    SetPrinterType(program.screen, program.settings,
                   PrinterTypeForSetting(ReadConfigField(program.screen, program.settings,
                                                         ConfigField::kPrinterType)));
  });
  program.settings.reportMargin = std::string(8, ' ');
}

// The calendar, a clean class and the folder the program was started in.
void SetSessionDefaults(Program& program, const std::string& startFolder) {
  LoadCalendarTables(program.screen, program.settings);
  program.openClass.notSaved = false;
  program.view.grid.topRow = 0;
  program.view.grid.page = 1;
  SetGradeColumnDefaults(program.openClass.book);
  for (int page = 1; page <= kPages; ++page) program.openClass.book.SetPageFlag(page, 0);
  program.settings.startFolder = startFolder;
}

}  // namespace

const std::array<std::string, 9>& TitleBoxRows() {
  static const std::array<std::string, 9> rows = [] {
    std::array<std::string, 9> built;
    for (std::string& row : built) row.assign(kTitleWidth, ' ');
    const std::string line(58, kBoxHorizontal);
    Place(built[0], 9, kBoxTopLeft + line + kBoxTopRight);
    Place(built[8], 9, kBoxBottomLeft + line + kBoxBottomRight);
    for (std::size_t r = 1; r <= 7; ++r) {
      Place(built[r], 9, std::string(1, kBoxVertical));
      Place(built[r], 68, std::string(1, kBoxVertical));
      std::string letters = kBlockLetters[r - 1];
      for (char& ch : letters) ch = BlockChar(ch);
      Place(built[r], 11, letters);
    }
    Place(built[1], 40, std::string("Marktally Version ") + kVersion);
    Place(built[7], 39, std::string("V") + kVersion);
    return built;
  }();
  return rows;
}

void ApplyColorScheme(Program& program) {
  program.screen.colors = ColorSchemeFor(program.settings.displayType);
}

void StartUp(Program& program) {
  std::string drive;
  std::string folder;
  CurrentDriveAndFolder(drive, folder);
  StartUp(program, folder);
}

void StartUp(Program& program, const std::string& startFolder) {
  Console& console = program.screen.console;
  console.ClearScreen();
  // Held open from now on: every file below it is reached from it.
  static_cast<void>(HoldStartFolder(startFolder));
  // The folders watched hear of what happens to them as soon as it happens,
  // even while the program waits for a key: a lock file removed or replaced
  // while held is made and locked again, the recovery copy's folders gone
  // are noted (filing/class_recovery.h); a class
  // whose folder went and that cannot be held again is said on the status
  // line.
  console.SetWatch(FolderWatchDescriptor(), [&program] {
    const bool held = program.openClass.classLock.Held();
    HandOutFolderEvents();
    if (held && !program.openClass.classLock.Held()) TellClassLockLost(program);
  });
  ResetProgram(program, startFolder);
  console.SetColors(kBlack.foreground, kBlack.background);
  InstallErrorTrap(program.screen);
  console.ClearScreen();

  // Start-up is one action for the trap, so a settings file that cannot be
  // reached costs one box.
  ErrorTrapAction startUpAction(program.screen);
  ReadSettingsAndShowTitle(program);
  ReadPrinterSettings(program);
  SetSessionDefaults(program, startFolder);

  // The title stays up to 3 seconds; a key ends the wait and is thrown away.
  if (console.WaitForKey(3000)) console.PollKey();
  // The title goes before the recovery question, which comes on a clean screen.
  const ColorPair normal = program.screen.colors.normal;
  console.SetColors(normal.foreground, normal.background);
  console.ClearScreen();
  if (StartRecovery(program.openClass, program.screen, program.settings)) {
    program.view.redrawCode = kRedrawGrid;
  }
  console.SetColors(normal.foreground, normal.background);
  console.ClearScreen();
}

}  // namespace mkt
