// The Print menu through the main loop: each way a printer can fail shows its
// numbered box, and the program is back on the main screen with the file name
// on the status line.
#include <sys/stat.h>

#include <fstream>

#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

class PrintMenuTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.printerDevices.port[1].paths = {folder / "lp0", ""};
    program.printerDevices.timeoutMs = 200;
    program.settings.printerDevice = "LPT1:BIN";
    program.currentFileName = "/home/t/MATH/ALG1.GP1";
    program.book.roster.lastName[1] = "Adams";
  }
  // F2, the report's item and a key for the box; returns the titles of the
  // problem boxes that were shown.
  std::string PrintAndReadBoxes(int item) {
    std::string titles;
    console.OnWait([&](const HeadlessConsole& screen) {
      const std::string title = screen.Text(10, 33, 46);
      if (title.find("PROBLEM") != std::string::npos) titles += title;
    });
    Key(scan::kF2);
    for (int i = 1; i < item; ++i) Key(scan::kDown);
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
    if (c.title == " PROBLEM  27 ") program.printerDevices.port[1].paths = {"/dev/full", ""};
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
  Key(scan::kF2);
  Type("\r");
  RunMainLoop();
  EXPECT_NE(testing::ReadBytes(folder / "lp0").find("Adams"), std::string::npos);
  EXPECT_EQ(Text(25, 1, 28), " File: /home/t/MATH/ALG1.GP1");
}

}  // namespace
}  // namespace mkt
