#pragma once
// All program-wide state in one object: the class in memory, the settings of
// the machine, where the main screen looks, and the console it draws on.

#include <array>
#include <cstdint>
#include <string>

#include "devices/printer_device.h"
#include "fileaccess/file_lock.h"
#include "fileaccess/files.h"
#include "model/calendar_tables.h"
#include "model/class_choice.h"
#include "model/color_scheme.h"
#include "model/field_lengths.h"
#include "model/gradebook.h"
#include "model/recovery_state.h"
#include "model/undo_history.h"
#include "platform/console.h"
#include "platform/screen_buffer.h"

namespace mkt {

enum RedrawCode : std::int16_t {
  kRedrawNothing = 0,
  kRedrawPage = 1,
  kRedrawStatistics = 2,
  kRedrawGrid = 3,
};

// Where the grid sits on the main screen: 20 student rows, the names, the
// average and eight grade columns of five cells each.
inline constexpr int kFirstGridRow = 5;
inline constexpr int kLastGridRow = 24;
inline constexpr int kGridRows = kLastGridRow - kFirstGridRow + 1;
inline constexpr int kLastTopRow = kRows - kGridRows;
inline constexpr int kLastNameColumn = 5;
inline constexpr int kFirstNameColumn = 20;
inline constexpr int kAverageColumn = 35;
// The name and grade cells are as wide as their texts may be long.
inline constexpr int kNameWidth = kNameLength;
inline constexpr int kCellWidth = kGradeLength;
inline constexpr int GradeScreenColumn(int gradeColumn) {
  return 35 + 5 * gradeColumn;
}
inline constexpr int kFirstGradeScreenColumn = GradeScreenColumn(1);
inline constexpr int kLastGradeScreenColumn = GradeScreenColumn(kColumns);

struct GridPosition {
  int page = 1;
  int topRow = 0;                      // student rows scrolled off above the grid, 0..20
  int cursorRow = kFirstGridRow;       // screen row 5..24
  int cursorColumn = kLastNameColumn;  // last name, first name or GradeScreenColumn(gradeColumn)
  int gradeColumn = 0;                 // 0 until the cursor first enters a grade column

  int StudentRow() const { return topRow + cursorRow - kFirstGridRow + 1; }
  bool OnLastName() const { return cursorColumn < kFirstNameColumn; }
  bool OnFirstName() const {
    return cursorColumn >= kFirstNameColumn && cursorColumn < kFirstGradeScreenColumn;
  }
};

struct Settings {
  DisplayType displayType = kMonochrome;
  ColorScheme colors;
  std::string printerDevice;  // "LPT1:BIN" .. "LPT3:BIN", "COM2", "COM3", "LP", "FILE" or empty
  std::string printerInit;
  std::string condensedOn;
  std::string condensedOff;
  bool plainText = false;  // the plain-text printer type: CR LF lines, no overprinting
  std::string cr = "\r";
  std::string lf = "\n";
  std::string ff = "\f";
  std::string reportMargin = "        ";
  std::string startFolder;  // absolute path of the folder the program started in
  CalendarTables calendar;
};

// What the error trap keeps between failures (trap/error_trap.h).
struct ErrorTrapState {
  int actionDepth = 0;       // open ErrorTrapAction scopes
  int lastReportedCode = 0;  // failure last shown in the running action, 0 for none
};

struct Program {
  explicit Program(Console& consoleToUse) : console(consoleToUse) { book.SetRecorder(&history); }
  // The console must not call into a program that is gone (filing/class_recovery.h).
  ~Program() { console.SetBeforeWait({}); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& console;
  Gradebook book;
  Settings settings;
  GridPosition grid;
  RedrawCode redrawCode = kRedrawNothing;

  bool notSaved = false;
  bool rosterChanged = false;
  std::string currentFileName;  // full path of the class file last loaded or saved
  // Its ClassFile and ColumnFile as this program last read or wrote them,
  // to tell when another program has changed them (storage/class_files.h).
  std::array<FileStamp, 2> classFilesKnown{};
  // The class whose student ID side file was loaded but not read whole: a
  // save there writes over it only when the teacher says so.
  std::string studentIdsNotWhole;

  PrinterDeviceTable printerDevices = DefaultPrinterDevices();  // where each port's bytes go

  ClassChoice remembered;  // the answers last given at the prompts of Load File and Save As
  FileLock classLock;      // held on the class last loaded or saved (storage/class_lock.h)

  ScreenSave mainScreenSave{};  // the main screen while a full-screen window covers it

  ErrorTrapState errorTrap;

  RecoveryState recovery;        // the recovery copy of the class (recovery/recovery.h)
  bool keepRecoveryCopy = true;  // off only to measure what the copy costs

  UndoHistory history;       // every change to book, for Ctrl-Z and Ctrl-Y (app/undo_keys.h)
  bool statusNoted = false;  // the status line shows what was undone, until the next key

  bool quitRequested = false;  // set when the program is to end; the main loop returns
};

}  // namespace mkt
