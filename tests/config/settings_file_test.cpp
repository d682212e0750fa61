#include "config/settings_file.h"

#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "printing/printer_setup.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The file a first start writes, byte for byte.
const std::string kDefaults = std::string(
    "\x00\x00\x00\x01\x00\x01\x03\x00\x01\x00\x01\x00\x06\x00\x07\x00\x00\x07\x07\x00\x07\x00\x00"
    "01234567890000000000"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x06\x00\x04\x00",
    67);

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.startFolder = folder.Path();
    InstallErrorTrap(screen);
  }
  std::string File() const { return ReadBytes(folder / kConfigFileName); }

  TempFolder folder;
  HeadlessConsole console;
  ScreenContext screen{console};
  Settings settings;
};

TEST_F(SettingsFileTest, DefaultsAreTheSixtySevenBytes) {
  EXPECT_EQ(ConfigDefaultBytes(), kDefaults);
  WriteConfigDefaults(screen, settings);
  EXPECT_EQ(File(), kDefaults);
  const char* expected[] = {"0001", "0130",     "1", "01",         "06",
                            "0",    "70077070", "0", "0123456789", "0000000000"};
  for (int field = 0; field < kConfigFields; ++field) {
    EXPECT_EQ(ReadConfigField(screen, settings, static_cast<ConfigField>(field)), expected[field])
        << field;
  }
}

TEST_F(SettingsFileTest, StartUpCheckKeepsRightTagsAndRewritesAnyChangedTagByte) {
  std::string kept = kDefaults;
  kept[13] = 1;    // colour
  kept[8] = 4;     // COM2
  kept[40] = 'x';  // a reserved byte no check looks at
  WriteBytes(folder / kConfigFileName, kept);
  CheckConfigFile(screen, settings);
  EXPECT_EQ(File(), kept);

  for (int offset = 0; offset < 8; ++offset) {
    std::string foreign = kept;
    foreign[static_cast<std::size_t>(offset)] ^= 0x01;
    WriteBytes(folder / kConfigFileName, foreign);
    CheckConfigFile(screen, settings);
    EXPECT_EQ(File(), kDefaults) << "tag byte " << offset;
  }
}

TEST_F(SettingsFileTest, MissingOrEmptyFileGetsTheDefaults) {
  CheckConfigFile(screen, settings);
  EXPECT_EQ(File(), kDefaults);
  WriteBytes(folder / kConfigFileName, "");
  CheckConfigFile(screen, settings);
  EXPECT_EQ(File(), kDefaults);
  EXPECT_EQ(console.Beeps().size(), 0u);  // without a message
}

TEST_F(SettingsFileTest, ChoicesLandInTheirBytes) {
  WriteConfigDefaults(screen, settings);
  console.Press(key::kDown);
  console.Press(key::kEnter);
  ChoosePrinterPort(screen, settings);
  console.Press(key::kUp);  // wraps to the last printer, plain text
  console.Press(key::kUp);  // the seventh
  console.Press(key::kEnter);
  ChoosePrinterType(screen, settings);
  ASSERT_EQ(WriteConfigField(screen, settings, ConfigField::kDisplayType, "1"), 0);  // Color

  std::string expected = kDefaults;
  expected[8] = 2;
  expected[9] = 0;
  expected[10] = 7;
  expected[13] = 1;
  EXPECT_EQ(File(), expected);
  EXPECT_EQ(settings.printerDevice, "LPT2:BIN");
  EXPECT_EQ(settings.condensedOn, "\x1B[");
}

TEST_F(SettingsFileTest, WrongLengthOrFieldNumberIsRefused) {
  struct Case {
    int field;
    std::string value;
  };
  const Case cases[] = {{3, "7"}, {3, "007"}, {12, "1"}, {-1, "1"}, {10, "1"}, {8, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(WriteConfigField(screen, settings, static_cast<ConfigField>(c.field), c.value), 1)
        << c.field << " " << c.value;
  }
  EXPECT_FALSE(Exists(folder / kConfigFileName));
  WriteConfigDefaults(screen, settings);
  for (const Case& c : cases)
    EXPECT_EQ(WriteConfigField(screen, settings, static_cast<ConfigField>(c.field), c.value), 1);
  EXPECT_EQ(File(), kDefaults);
}

TEST_F(SettingsFileTest, TextFieldsKeepTheirCharacters) {
  WriteConfigDefaults(screen, settings);
  ASSERT_EQ(WriteConfigField(screen, settings, ConfigField::kReserved8, "ABCDEFGHIJ"), 0);
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kReserved8), "ABCDEFGHIJ");
  EXPECT_EQ(File().substr(23, 10), "ABCDEFGHIJ");
  EXPECT_EQ(File().size(), 67u);
}

TEST_F(SettingsFileTest, AShortFileReadsTheDefaultsForItsMissingBytes) {
  // Nine bytes: tags and the port 3, nothing more.
  WriteBytes(folder / kConfigFileName, std::string("\x00\x00\x00\x01\x00\x01\x03\x00\x03", 9));
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterPort), "3");
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterType), "01");
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kDisplayType), "0");
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kReserved9), "0000000000");
  WriteBytes(folder / kConfigFileName, std::string("\x00\x00\x00\x01\x00\x01\x03\x00\x03\x00", 10));
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterType),
            "01");  // one byte from the file, one from the defaults
  EXPECT_EQ(ReadConfigField(screen, settings, static_cast<ConfigField>(99)), "");
  // A byte no digit stands for still reads without harm.
  WriteBytes(folder / kConfigFileName, std::string(9, '\xFF'));
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterPort).size(), 1u);
}

// Zeros where a short file ends would read as port 0 and printer type 00
// (no printer) at the next start: the missing bytes are the defaults'.
TEST_F(SettingsFileTest, AShortFileIsCompletedWithTheDefaultsBytes) {
  const std::string tags = kDefaults.substr(0, 8);
  struct Case {
    const char* name;
    bool exists;
    std::string before;
    bool check;  // the start-up check; otherwise a write of field 5
    std::string after;
  };
  std::string colour = kDefaults;
  colour[13] = 1;
  std::string port3 = kDefaults;
  port3[8] = 3;
  std::string port3Colour = port3;
  port3Colour[13] = 1;
  std::string half = kDefaults.substr(0, 40);
  half[13] = 1;
  half[30] = 'Z';
  std::string halfAfter = kDefaults;
  halfAfter.replace(0, 40, half);
  const Case cases[] = {
      {"no file, field written", false, "", false, colour},
      {"tags and port, field written", true, tags + '', false, port3Colour},
      {"tags only, checked", true, tags, true, kDefaults},
      {"tags and port, checked", true, tags + '', true, port3},
      {"part of a tag, checked", true, tags.substr(0, 7), true, kDefaults},
      {"forty bytes, checked", true, half, true, halfAfter},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder / kConfigFileName);
    if (c.exists) WriteBytes(folder / kConfigFileName, c.before);
    if (c.check) {
      CheckConfigFile(screen, settings);
    } else {
      ASSERT_EQ(WriteConfigField(screen, settings, ConfigField::kDisplayType, "1"), 0) << c.name;
    }
    EXPECT_EQ(File(), c.after) << c.name;
  }
  EXPECT_EQ(console.Beeps().size(), 0u);
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileWhole) {
  WriteConfigDefaults(screen, settings);
  console.Type(" ");
  bool finished;
  {
    testing::FileSizeLimit limit(20);
    finished = RunAction(
        screen, [&] { WriteConfigField(screen, settings, ConfigField::kDisplayType, "1"); });
  }
  EXPECT_FALSE(finished);  // Disk full ends the action
  EXPECT_EQ(console.Beeps().size(), 1u);
  EXPECT_EQ(File(), kDefaults);
}

TEST_F(SettingsFileTest, DisplayTypeFollowsFieldFiveAndTheTerminal) {
  struct Case {
    bool colors;
    char stored;
    DisplayType type;
    char storedAfter;
  };
  const Case cases[] = {
      {true, 0, kMonochrome, 0},  {true, 1, kColor, 1},       {true, 7, kColor, 7},
      {false, 0, kMonochrome, 0}, {false, 1, kMonochrome, 0}, {false, 7, kMonochrome, 7},
  };
  for (const Case& c : cases) {
    std::string bytes = kDefaults;
    bytes[13] = c.stored;
    WriteBytes(folder / kConfigFileName, bytes);
    console.SetHasColors(c.colors);
    ReadDisplayType(screen, settings);
    EXPECT_EQ(settings.displayType, c.type) << c.colors << int(c.stored);
    EXPECT_EQ(File()[13], c.storedAfter) << c.colors << int(c.stored);
  }
}

TEST_F(SettingsFileTest, AnExistingFileNamedInOtherLettersIsTheFile) {
  std::string bytes = kDefaults;
  bytes[8] = 5;
  WriteBytes(folder / "@xmkt.cfg", bytes);
  EXPECT_EQ(ReadConfigField(screen, settings, ConfigField::kPrinterPort), "5");
  ASSERT_EQ(WriteConfigField(screen, settings, ConfigField::kPrinterPort, "3"), 0);
  EXPECT_EQ(ReadBytes(folder / "@xmkt.cfg")[8], 3);
  EXPECT_FALSE(Exists(folder / kConfigFileName));
}

}  // namespace
}  // namespace mkt
