/*
 * Follows a printer choice from menu or entry number into the live settings and the config file,
 * and back from a stored field to a device or type. The two plain tests cover only the conversion
 * of field text. The others use a fixture whose start folder is temporary, so the config file they
 * write and read belongs to that test alone.
 */
#include "printing/printer_setup.h"

#include <gtest/gtest.h>

#include "config/settings_file.h"
#include "platform/headless_console.h"
#include "support/temp_folder.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;

// Gives bytes as pairs of hex digits with blanks between, so control codes can be compared and
// read in a failure message. The loop variable must be unsigned: a byte above 7F held in a signed
// char would shift to a negative index.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// The screen is built from the console, so the console has to stay declared before it.
class PrinterSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.startFolder = folder.Path();
    InstallErrorTrap(screen);
  }
  TempFolder folder;
  HeadlessConsole console;
  ScreenContext screen{console};
  Settings settings;
};

// Only a single digit from 1 to 7 names a device. The whole field counts, so "11" gives nothing
// rather than LPT1.
TEST(PrinterSetup, PortSettingNamesTheDevice) {
  struct Case {
    std::string field;
    std::string device;
  };
  const Case cases[] = {{"1", "LPT1:BIN"}, {"2", "LPT2:BIN"}, {"3", "LPT3:BIN"}, {"4", "COM2"},
                        {"5", "COM3"},     {"6", "LP"},       {"7", "FILE"},     {"0", ""},
                        {"8", ""},         {":", ""},         {"", ""},          {"11", ""}};
  for (const Case& c : cases) EXPECT_EQ(DeviceForPortSetting(c.field), c.device) << c.field;
}

// The text is read as a number and its fraction dropped, so ".5" is 0. No range is applied here:
// 99 and -5 come back as they are, and SetPrinterType is what ignores entries outside its table.
TEST(PrinterSetup, PrinterTypeSettingIsItsNumericValue) {
  struct Case {
    std::string field;
    int entry;
  };
  // Field 3 as ReadConfigField gives it: a byte b reads as the character b + 48.
  const Case cases[] = {{"01", 1}, {"08", 8}, {" 3", 3},  {"+4", 4},       {"3 ", 3}, {"-5", -5},
                        {".5", 0}, {"1.", 1}, {"99", 99}, {"\xCF\xCF", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(PrinterTypeForSetting(c.field), c.entry) << c.field;
}

TEST_F(PrinterSetupTest, EachPrinterTypeSetsItsControlBytesAndField3) {
  struct Row {
    const char* init;
    const char* on;
    const char* off;
  };
  // Row n - 1 belongs to entry n, so a new printer type needs its row here in the same position.
  const Row rows[] = {
      {"", "0F", "12"},
      {"1B 40", "0F", "12"},
      {"1B 26 6C 30 4C 1B 26 6C 36 37 46 1B 26 6C 31 45", "1B 28 73 31 37 48", "1B 28 73 31 30 48"},
      {"", "1B 51", "1B 4E"},
      {"1B 5B 4B 04 00 24 04 00 00", "0F", "12"},
      {"1B 12", "1D", "1E"},
      {"", "1B 5B", "1B 5D"},
      {"", "", ""},
  };
  WriteConfigDefaults(screen, settings);
  for (int entry = 1; entry <= kPrinterTypes; ++entry) {
    const Row& row = rows[entry - 1];
    SetPrinterType(screen, settings, entry);
    EXPECT_EQ(Hex(settings.printerInit), row.init) << entry;
    EXPECT_EQ(Hex(settings.condensedOn), row.on) << entry;
    EXPECT_EQ(Hex(settings.condensedOff), row.off) << entry;
    EXPECT_EQ(settings.plainText, entry == kPlainTextType) << entry;
    EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterType),
              "0" + std::to_string(entry));
  }
}

// Entry 3 is set first because its control bytes are easy to tell from the others; a rejected
// entry that changed or cleared them would show. Comparing the whole file catches a write to any
// field.
TEST_F(PrinterSetupTest, AnEntryOutsideTheTableChangesAndWritesNothing) {
  SetPrinterType(screen, settings, 3);
  const std::string before = ReadBytes(folder / kConfigFileName);
  for (int entry : {0, 9, -1, 99}) SetPrinterType(screen, settings, entry);
  EXPECT_EQ(Hex(settings.condensedOn), "1B 28 73 31 37 48");
  EXPECT_EQ(ReadBytes(folder / kConfigFileName), before);
  SetPrinterPort(screen, settings, 8);
  EXPECT_EQ(ReadBytes(folder / kConfigFileName), before);
}

TEST_F(PrinterSetupTest, ChoosingCom3StoresFiveAndEscKeepsTheEarlierChoice) {
  WriteConfigDefaults(screen, settings);
  // Keys are queued before the menu opens. Four steps down from the first entry reach the fifth,
  // COM3.
  for (int i = 0; i < 4; ++i) console.Press(key::kDown);
  console.Press(key::kEnter);
  ChoosePrinterPort(screen, settings);
  EXPECT_EQ(settings.printerDevice, "COM3");
  // The file holds the raw byte 5, not the character. ReadConfigField adds 48 and returns "5",
  // which DeviceForPortSetting maps back to COM3.
  EXPECT_EQ(ReadBytes(folder / kConfigFileName)[8], 5);
  EXPECT_EQ(DeviceForPortSetting(ReadConfigField(screen, settings, ConfigField::kPrinterPort)),
            "COM3");

  // Moving the highlight must not count as choosing: Esc after a step down leaves the device
  // alone.
  console.Press(key::kDown);
  console.Press(key::kEsc);
  ChoosePrinterPort(screen, settings);
  EXPECT_EQ(settings.printerDevice, "COM3");

  SetPrinterType(screen, settings, 3);
  console.Press(key::kEsc);
  ChoosePrinterType(screen, settings);
  EXPECT_EQ(Hex(settings.condensedOn), "1B 28 73 31 37 48");
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterType), "03");
}

}  // namespace
}  // namespace mkt
