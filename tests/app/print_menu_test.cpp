// The Print menu through the main loop: each way a printer can fail shows its
// numbered box, and the program is back on the main screen with the file name
// on the status line.
#include <sys/stat.h>

#include <fstream>

#include "support/environment.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

class PrintMenuTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = folder.Path();  // the port menu writes the settings file
    program.settings.printerDevices.port[1].paths = {folder / "lp0", ""};
    program.settings.printerDevices.timeoutMs = 200;
    program.settings.printerDevice = "LPT1:BIN";
    program.openClass.currentFileName = "/home/t/MATH/ALG1.GP1";
    program.openClass.book.SetLastName(1, "Adams");
  }
  // F2, the report's item and a key for the box; returns the titles of the
  // problem boxes that were shown.
  std::string PrintAndReadBoxes(int item) {
    std::string titles;
    console.OnWait([&](const HeadlessConsole& screen) {
      const std::string title = screen.Text(10, 33, 46);
      if (title.find("PROBLEM") != std::string::npos) titles += title;
    });
    Press(key::kF2);
    for (int i = 1; i < item; ++i) Press(key::kDown);
    Type("\r ");
    RunMainLoop();
    console.OnWait(nullptr);
    return titles;
  }
  testing::TempFolder folder;
};

TEST_F(PrintMenuTest, EveryDeviceFailureShowsItsCodeAndComesBack) {
  struct Case {
    const char* name;
    int item;
    std::string title;
  } cases[] = {{"missing device", 1, " PROBLEM  68 "},
               {"no reader", 2, " PROBLEM  24 "},
               {"out of paper", 1, " PROBLEM  27 "}};
  for (const Case& c : cases) {
    std::filesystem::remove(folder / "lp0");
    if (c.title == " PROBLEM  24 ") {
      ASSERT_EQ(::mkfifo((folder / "lp0").c_str(), 0600), 0);
    }
    if (c.title == " PROBLEM  27 ")
      program.settings.printerDevices.port[1].paths = {"/dev/full", ""};
    const std::string titles = PrintAndReadBoxes(c.item);
    EXPECT_EQ(titles.find(c.title), 0u) << c.name << ": " << titles;
    EXPECT_EQ(titles.find("PROBLEM", 2), std::string::npos) << c.name << ": one box only";
    EXPECT_EQ(Text(25, 1, 28), " File: /home/t/MATH/ALG1.GP1") << c.name;
    EXPECT_EQ(Text(1, 2, 13), "File Menu-F1") << c.name;
    EXPECT_EQ(Text(10, 33, 40), std::string(8, ' ')) << c.name;
  }
}

TEST_F(PrintMenuTest, AWorkingPrinterGetsTheReport) {
  std::ofstream(folder / "lp0").close();
  Press(key::kF2);
  Type("\r");
  RunMainLoop();
  EXPECT_NE(testing::ReadBytes(folder / "lp0").find("Adams"), std::string::npos);
  EXPECT_EQ(Text(25, 1, 28), " File: /home/t/MATH/ALG1.GP1");
}

TEST_F(PrintMenuTest, PrintQueueFailuresShowTheirCodeAndComeBack) {
  program.settings.printerDevice = "LP";
  const std::string bin = folder / "bin";
  std::filesystem::create_directories(bin);
  testing::Environment environment;
  environment.Set("PATH", bin);
  struct Case {
    const char* name;
    const char* lp;  // the stand-in lp's script; none for a machine without lp
    std::string title;
  } cases[] = {{"no lp", nullptr, " PROBLEM  68 "}, {"lp fails", "exit 1", " PROBLEM  25 "}};
  for (const Case& c : cases) {
    if (c.lp) {
      std::ofstream(bin + "/lp") << "#!/bin/sh\n" << c.lp << "\n";
      std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    }
    for (int item : {1, 2}) {
      const std::string titles = PrintAndReadBoxes(item);
      EXPECT_EQ(titles.find(c.title), 0u) << c.name << " " << item << ": " << titles;
      EXPECT_EQ(titles.find("PROBLEM", 2), std::string::npos) << c.name << ": one box only";
      EXPECT_EQ(Text(25, 1, 28), " File: /home/t/MATH/ALG1.GP1") << c.name;
      EXPECT_EQ(Text(10, 33, 40), std::string(8, ' ')) << c.name;
    }
  }
}

TEST_F(PrintMenuTest, SelectPortShowsSevenPortsAndChoosesTheLast) {
  // The keys run out while the port menu is up.
  Press(key::kF2);
  Press(key::kDown);
  Press(key::kDown);
  Type("\r");
  RunMainLoop();
  EXPECT_NE(Text(8, 30, 46).find("Select Port"), std::string::npos);
  const char* ports[] = {"     LPT1:     ", "     LPT2:     ", "     LPT3:     ", "     COM2:     ",
                         "     COM3:     ", "  Print queue  ", "     File      "};
  for (int line = 0; line < 7; ++line) EXPECT_EQ(Text(10 + line, 31, 45), ports[line]) << line;
  EXPECT_NE(Text(18, 31, 45).find("<Enter>"), std::string::npos);

  Press(key::kF2);
  Press(key::kDown);
  Press(key::kDown);
  Type("\r");
  Press(key::kUp);  // wraps to the last port
  Type("\r");
  RunMainLoop();
  EXPECT_EQ(program.settings.printerDevice, "FILE");
}

// Every line of every menu keeps a blank at each side inside the frame.
TEST(MenuLines, ABlankAtEachSide) {
  struct Case {
    const char* title;
    std::vector<Key> scans;  // the keys that open the menu, Enter after the last Down
    int lines;
  } cases[] = {
      {"File Menu", {key::kF1}, 4},
      {"Print Menu", {key::kF2}, 4},
      {"Options Menu", {key::kF3}, 4},
      {"Select Port", {key::kF2, key::kDown, key::kDown}, 7},
      {"Select Printer", {key::kF2, key::kDown, key::kDown, key::kDown}, 8},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    Program program(console);
    for (Key key : c.scans) console.Press(key);
    if (c.scans.size() > 1) console.Type("\r");
    EXPECT_THROW(MainLoop(program), ScriptExhausted);
    ASSERT_NE(console.Text(8, 30, 50).find(c.title), std::string::npos) << c.title;
    // The right frame (a double line), found from the left frame at column 30.
    const std::size_t right = console.RowBytes(10).find('\xBA', 30);
    ASSERT_NE(right, std::string::npos) << c.title;
    const int last = static_cast<int>(right);  // the column before the right frame
    for (int line = 10; line < 10 + c.lines; ++line) {
      const std::string text = console.Text(line, 31, last);
      EXPECT_EQ(text.front(), ' ') << c.title << " line " << line << ": " << text;
      EXPECT_EQ(text.back(), ' ') << c.title << " line " << line << ": " << text;
    }
  }
}

}  // namespace
}  // namespace mkt
