#include "app/start_up.h"

#include "calendar/calendar.h"
#include "config/settings_file.h"
#include "files/recovery.h"
#include "printing/printer_setup.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"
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

// Whole number of a field's text: its leading digits, 0 when there are none.
int FieldNumber(const std::string& text) {
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
  }
  return value;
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
    Place(built[1], 40, "Marktally Version 1.3");
    Place(built[7], 39, "V1.3");
    return built;
  }();
  return rows;
}

void ApplyColorScheme(Program& program) {
  ColorScheme& colors = program.settings.colors;
  if (program.settings.displayType == kColor) {
    colors = ColorScheme{{7, 1}, {0, 3}, {15, 4}, {15, 1}};
  } else {
    colors = ColorScheme{{7, 0}, {0, 7}, {7, 0}, {7, 0}};
  }
}

void StartUp(Program& program) {
  std::string drive;
  std::string folder;
  CurrentDriveAndFolder(drive, folder);
  StartUp(program, folder);
}

void StartUp(Program& program, const std::string& startFolder) {
  Console& console = program.console;
  console.ClearScreen();

  // Every table from scratch.
  program.book = Gradebook();
  program.settings = Settings();
  program.grid = GridPosition();
  program.redrawCode = kRedrawNothing;
  program.rosterChanged = 0;
  program.currentFileName.clear();
  program.mainScreenSave = ScreenSave{};
  program.quitRequested = false;
  // The settings file is read from the start folder before the folder is recorded below.
  program.settings.startFolder = startFolder;

  console.SetColors(0, 0);
  InstallErrorTrap(program);
  console.ClearScreen();

  // Start-up is one action for the trap, so a settings file that cannot be
  // reached costs one box. A failure that ends a step leaves the defaults in
  // memory and start-up goes on with the next step.
  ErrorTrapAction startUpAction(program);
  auto step = [](auto&& body) {
    try {
      body();
    } catch (const ActionEnded&) {
    }
  };
  step([&] {
    CheckConfigFile(program);
    ReadDisplayType(program);
  });
  ApplyColorScheme(program);

  const ColorPair normal = program.settings.colors.normal;
  const auto& title = TitleBoxRows();
  for (std::size_t r = 0; r < title.size(); ++r) {
    WriteAt(console, kTitleTop + static_cast<int>(r), kTitleLeft, title[r], normal.background,
            normal.foreground);
  }

  program.settings.menus = MenuTables();

  step([&] { program.settings.printerDevice = DeviceForPortSetting(ReadConfigField(program, 2)); });
  program.settings.cr = "\r";
  program.settings.lf = "\n";
  program.settings.ff = "\f";
  step([&] { SetPrinterType(program, FieldNumber(ReadConfigField(program, 3))); });

  program.settings.reportMarginWidth = 8;
  program.settings.reportMargin = std::string(8, ' ');

  LoadCalendarTables(program);

  program.notSaved = 0;
  program.grid.topRow = 0;
  program.grid.page = 1;
  SetGradeColumnDefaults(program.book);
  program.book.pageFlag.fill(0);

  program.settings.startDrive.clear();
  program.settings.startFolder = startFolder;

  // The title stays up to 3 seconds; a key ends the wait and is thrown away.
  if (console.WaitForKey(3000)) console.PollKey();
  StartRecovery(program);

  console.SetColors(normal.foreground, normal.background);
  console.ClearScreen();
}

}  // namespace mkt
