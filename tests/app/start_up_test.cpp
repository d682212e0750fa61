/*
 * Runs start-up against a temporary folder and checks the settings file, the program state and the
 * screen it leaves. The title box is gone by the time start-up returns, so a special console
 * copies the screen at its first flush and the tests read that copy. Tests that need a given
 * setting write the default settings bytes with a few of them changed before calling StartUp. Some
 * then read the file again, since start-up may write corrected values back.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "config/settings_file.h"
#include "platform/headless_console.h"
#include "printing/printer_setup.h"
#include "support/temp_folder.h"
#include "ui/screen.h"

namespace mkt {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Keeps the screen as it was at the first moment shown to the user: the title
// box during the wait.
class TitleCatchingConsole : public HeadlessConsole {
 public:
  // Only the first flush is kept: rows is empty until then, and filling it turns off the capture
  // for later flushes.
  void Flush() override {
    HeadlessConsole::Flush();
    if (rows.empty()) {
      // The file is looked for at the same moment as the copy is taken, which shows whether the
      // title or the write came first.
      if (!watched.empty()) watchedExisted = std::filesystem::exists(watched);
      for (int row = 1; row <= 25; ++row) {
        // RowBytes gives one byte per cell, so index c - 1 of a row is screen column c even where
        // box characters stand.
        rows.push_back(RowBytes(row));
        std::string attrs;
        for (int column = 1; column <= 80; ++column) {
          attrs += static_cast<char>(CellAttr(row, column));
        }
        attributes.push_back(attrs);
      }
    }
  }
  std::vector<std::string> rows;        // rows[r - 1] is screen row r
  std::vector<std::string> attributes;  // one attribute byte per cell
  std::string watched;                  // a file looked for at the first flush
  bool watchedExisted = false;
};

class StartUpTest : public ::testing::Test {
 protected:
  std::string ConfigPath() const { return folder / kConfigFileName; }
  // Writes a full default file with one byte replaced, counted from 0. Offset 13 holds the display
  // type, where 1 is colour and 0 monochrome.
  void WriteConfig(int offset, char value) {
    std::string bytes = ConfigDefaultBytes();
    bytes[static_cast<std::size_t>(offset)] = value;
    WriteBytes(ConfigPath(), bytes);
  }

  TempFolder folder;
  TitleCatchingConsole console;
  // Must be declared after console, because members are built in order and the program is
  // constructed on that console.
  Program program{console};
};

// The terminal can show colours, yet the first start comes up in monochrome, because the defaults
// written to the new file say so.
TEST_F(StartUpTest, FirstStartWritesTheDefaultsAndComesUpInMonochrome) {
  console.SetHasColors(true);
  // These leftovers give start-up something to reset; in a fresh program the checks further down
  // would prove little.
  program.openClass.notSaved = true;
  program.view.grid.page = 4;
  program.openClass.currentFileName = "left over";
  StartUp(program, folder.Path());

  EXPECT_EQ(ReadBytes(ConfigPath()), ConfigDefaultBytes());
  const Settings& settings = program.settings;
  EXPECT_EQ(settings.displayType, kMonochrome);
  EXPECT_EQ(program.screen.colors.normal.foreground, 7);
  EXPECT_EQ(program.screen.colors.normal.background, 0);
  EXPECT_EQ(program.screen.colors.editor.background, 7);
  EXPECT_EQ(settings.printerDevice, "LPT1:BIN");
  EXPECT_EQ(settings.printerInit, "");
  EXPECT_EQ(settings.condensedOn, "\x0F");
  EXPECT_EQ(settings.condensedOff, "\x12");
  EXPECT_EQ(settings.cr + settings.lf + settings.ff, "\r\n\f");
  EXPECT_EQ(settings.reportMargin, "        ");
  EXPECT_EQ(settings.startFolder, folder.Path());
  EXPECT_EQ(kPrinterTypeLabels[6], " Toshiba 321         ");
  EXPECT_EQ(settings.calendar.todayYear, 1992);
  EXPECT_EQ(settings.calendar.month[9].name, "September");

  EXPECT_FALSE(program.openClass.notSaved);
  EXPECT_EQ(program.view.grid.page, 1);
  EXPECT_EQ(program.view.grid.topRow, 0);
  EXPECT_EQ(program.openClass.currentFileName, "");
  // Column 48 is the last one, g8 of page 6, so the defaults have reached the end of the book.
  EXPECT_EQ(program.openClass.book.Column(48).weight, 1);
  EXPECT_EQ(program.openClass.book.Column(48).scoreType, kPercentageCorrect);
  EXPECT_EQ(console.Beeps().size(), 0u);

  // The screen is clear in the normal colours.
  EXPECT_EQ(console.Row(5), std::string(80, ' '));
  EXPECT_EQ(console.CellAttr(5, 10), 0x07);
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 0);
}

// The first start shows the title before it pays for the flushed write of
// the settings file, and the file is whole when start-up ends.
TEST_F(StartUpTest, FirstStartShowsTheTitleBeforeWritingTheSettingsFile) {
  console.watched = ConfigPath();
  StartUp(program, folder.Path());
  ASSERT_FALSE(console.rows.empty());
  EXPECT_FALSE(console.watchedExisted);
  // Index 3 is screen row 4, and offset 39 is column 40.
  EXPECT_EQ(console.rows[3].substr(39, 21), "Marktally Version 1.3");
  EXPECT_EQ(console.attributes[3][39], 0x70);  // monochrome: 0 on 7
  EXPECT_EQ(ReadBytes(ConfigPath()), ConfigDefaultBytes());

  // Every later start reads the file first: the title then has the file's colours.
  TitleCatchingConsole again;
  Program later{again};
  again.watched = ConfigPath();
  // Replaces the monochrome file the first start has just written.
  WriteConfig(13, 1);  // field 5: colour
  StartUp(later, folder.Path());
  EXPECT_TRUE(again.watchedExisted);
  EXPECT_EQ(again.attributes[3][39], 0x71);  // colour: 1 on 7
}

// Colour needs both the stored 1 and a terminal that has colours. When the terminal has none, the
// stored byte is set to 0, and as the third case shows, a stored 0 gives monochrome even on a
// terminal with colours.
TEST_F(StartUpTest, DisplayTypeFromFieldFiveAndTheTerminal) {
  struct Case {
    bool colors;
    char stored;
    DisplayType type;
    char storedAfter;
    int normalBackground;
  };
  const Case cases[] = {
      {true, 1, kColor, 1, 1},
      {false, 1, kMonochrome, 0, 0},
      {true, 0, kMonochrome, 0, 0},
  };
  for (const Case& c : cases) {
    TitleCatchingConsole fresh;
    Program started(fresh);
    fresh.SetHasColors(c.colors);
    // Written anew for each case, because the start before it may have changed the byte.
    WriteConfig(13, c.stored);
    StartUp(started, folder.Path());
    EXPECT_EQ(started.settings.displayType, c.type) << c.colors;
    EXPECT_EQ(ReadBytes(ConfigPath())[13], c.storedAfter) << c.colors;
    EXPECT_EQ(started.screen.colors.normal.background, c.normalBackground) << c.colors;
  }
}

TEST_F(StartUpTest, TitleBoxDuringTheWait) {
  console.SetHasColors(true);
  WriteConfig(13, 1);
  StartUp(program, folder.Path());
  ASSERT_FALSE(console.rows.empty());
  const auto& rows = console.rows;
  // 58 line characters, two corners and a blank at each side make the 62 columns from 8 to 69.
  std::string line(58, kBoxHorizontal);
  EXPECT_EQ(rows[2].substr(7, 62), " " + (kBoxTopLeft + line + kBoxTopRight) + " ");
  EXPECT_EQ(rows[10].substr(7, 62), " " + (kBoxBottomLeft + line + kBoxBottomRight) + " ");
  EXPECT_EQ(rows[3].substr(39, 21), "Marktally Version 1.3");
  EXPECT_EQ(rows[9].substr(38, 4), "V1.3");
  std::set<char> used;
  for (int row = 4; row <= 10; ++row) {
    EXPECT_EQ(rows[row - 1][8], kBoxVertical);
    EXPECT_EQ(rows[row - 1][67], kBoxVertical);
    // Columns 11 to 38 hold the large lettering. Collecting its characters in a set checks both
    // ways: no other character occurs, and each of the five is used.
    for (char ch : rows[row - 1].substr(10, 28)) used.insert(ch);
  }
  EXPECT_EQ(used, (std::set<char>{' ', kShadeLight, kBlockFull, kBlockUpper, kBlockLower}));
  // Reversed normal colours across columns 8 to 69, nothing outside.
  for (int row = 3; row <= 11; ++row) {
    EXPECT_EQ(console.attributes[row - 1].substr(7, 62), std::string(62, '\x71')) << row;
    EXPECT_EQ(console.rows[row - 1][6], ' ');
    // Column 7 lies just left of the box and still has attribute 0, so the box has not spilled
    // over and the screen has not yet been cleared to the normal colours.
    EXPECT_EQ(console.attributes[row - 1][6], 0x00) << row;
  }
  EXPECT_EQ(console.rows[1], std::string(80, ' '));
}

// The title takes one key and no more. F5 goes completely, leaving no second half to be read as a
// key, and the a typed after it is still there for the program.
TEST_F(StartUpTest, AKeyDuringTheTitleIsSwallowedWhole) {
  console.Press(key::kF5);
  console.Type("a");
  StartUp(program, folder.Path());
  EXPECT_EQ(console.PollKey(), Key::Character('a'));
  EXPECT_FALSE(console.PollKey());
}

TEST_F(StartUpTest, PrinterFromFieldsTwoAndThree) {
  struct Case {
    // Raw byte values, not digit characters: the port goes to offset 8 and the two digits of the
    // printer type to offsets 9 and 10.
    char port, typeTens, type;
    std::string device, condensedOn;
    bool plainText;
  };
  const Case cases[] = {
      {4, 0, 7, "COM2", "\x1B[", false},
      {5, 0, 3, "COM3", "\x1B(s17H", false},
      {6, 0, 8, "LP", "", true},
      // F0 reads as a blank, and " 3" is the number 3; it is written back as 03.
      {7, '\xF0', 3, "FILE", "\x1B(s17H", false},
      {9, 0, 9, "", "", false},  // no such port or printer
      {0, 0, 0, "", "", false},
  };
  for (const Case& c : cases) {
    TitleCatchingConsole fresh;
    Program started(fresh);
    std::string bytes = ConfigDefaultBytes();
    bytes[8] = c.port;
    bytes[9] = c.typeTens;
    bytes[10] = c.type;
    WriteBytes(ConfigPath(), bytes);
    StartUp(started, folder.Path());
    // The cast makes a failure print the number, not a control character.
    EXPECT_EQ(started.settings.printerDevice, c.device) << int(c.port);
    EXPECT_EQ(started.settings.condensedOn, c.condensedOn) << int(c.type);
    EXPECT_EQ(started.settings.plainText, c.plainText) << int(c.type);
    // The tens byte is the one place where the file may differ from what was written, and just for
    // the case with F0; even the unknown port and printer 9 stay as they were.
    bytes[9] = 0;
    EXPECT_EQ(ReadBytes(ConfigPath()), bytes) << int(c.type);
  }
}

TEST_F(StartUpTest, AnUnreachableStartFolderCostsOneBoxAndStartUpGoesOn) {
  console.Type(" ");
  // This subfolder is never created, so start-up fails to reach it and needs the one typed key to
  // close the box.
  StartUp(program, folder / "GONE");
  EXPECT_EQ(console.Beeps().size(), 1u);
  // The key was spent on the box, and the title did not wait for another.
  EXPECT_EQ(console.KeysLeft(), 0u);
  // With no file to read, the settings still hold usable defaults.
  EXPECT_EQ(program.settings.displayType, kMonochrome);
  EXPECT_EQ(program.settings.calendar.todayMonth, 5);
  // Back at 0, so start-up has left the handling of the error and did not return from inside it.
  EXPECT_EQ(program.screen.errorTrap.actionDepth, 0);
}

// Every role of both schemes, as the screens show them.
TEST(ApplyColorScheme, PairsForEachDisplayType) {
  // The pairs are flattened to foreground, background, foreground and so on, eight roles in 16
  // numbers. In colour the first two pairs are 7 on 1 for normal text and 0 on 3 for the editor.
  // The value 2 is neither display type and gets the monochrome scheme.
  struct Case {
    DisplayType displayType;
    std::vector<int> pairs;  // normal, editor, bar, message, query, field, menu, menuBar
  };
  const Case cases[] = {
      {kColor, {7, 1, 0, 3, 15, 4, 15, 1, 14, 0, 0, 0, 0, 2, 15, 1}},
      {kMonochrome, {7, 0, 0, 7, 7, 0, 7, 0, 7, 0, 7, 0, 0, 7, 7, 0}},
      {static_cast<DisplayType>(2), {7, 0, 0, 7, 7, 0, 7, 0, 7, 0, 7, 0, 0, 7, 7, 0}},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    Program program(console);
    program.settings.displayType = c.displayType;
    ApplyColorScheme(program);
    std::vector<int> pairs;
    const ColorScheme& s = program.screen.colors;
    // The order of this list has to match the order of the expected numbers, since the comparison
    // goes by position alone.
    for (const ColorPair& p :
         {s.normal, s.editor, s.bar, s.message, s.query, s.field, s.menu, s.menuBar}) {
      pairs.push_back(p.foreground);
      pairs.push_back(p.background);
    }
    EXPECT_EQ(pairs, c.pairs) << c.displayType;
  }
}

}  // namespace
}  // namespace mkt
