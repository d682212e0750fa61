// A class brought back from a recovery copy knows its files as they were
// when the copy began: Save asks before it writes over files another program
// changed since, and asks nothing when they are as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "filing/class_recovery.h"
#include "filing/load_save.h"
#include "platform/headless_console.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

constexpr char kQuestion[] = "ALG1 changed on disk, Overwrite (y/n)? ";

void StartIn(Program& program, const std::string& start) {
  program.settings.startFolder = start;
  program.settings.displayType = kColor;
  program.screen.colors = ColorSchemeFor(kColor);
}

// A program saves MATH/ALG1.GP1, changes it and ends unsaved, as when killed.
void LeaveCopyOfSavedClass(const std::string& start) {
  HeadlessConsole console;
  Program program(console);
  StartIn(program, start);
  KeepRecoveryCopy(program.openClass, program.screen, program.settings);
  program.openClass.book.SetLastName(1, "Adams");
  ASSERT_TRUE(Save(program.openClass, program.screen, program.settings, start + "/MATH/ALG1.GP1"));
  program.openClass.book.SetLastName(2, "Baker");
  program.openClass.notSaved = true;
  static_cast<void>(
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
  static_cast<void>(
      KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, true));
}

bool ScreenHas(const HeadlessConsole& console, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (console.Text(row, 1, 80).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RecoveredClassFiles, SaveAsksOnlyWhenAnotherProgramChangedThemSinceTheCopyBegan) {
  const struct {
    const char* what;
    bool replaced;
  } cases[] = {{"replaced by another program", true}, {"as they were", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    fs::create_directory(folder / "MATH");
    LeaveCopyOfSavedClass(folder.Path());
    const std::string classFile = folder / "MATH/ALG1.GP1";
    const std::string theirs = "\"Other\",\"Program\"\r\n";
    if (c.replaced) {
      testing::WriteBytes(folder / "MATH/new", theirs);
      fs::rename(folder / "MATH/new", classFile);
    }
    const std::string before = testing::ReadBytes(classFile);

    HeadlessConsole console;
    Program program(console);
    StartIn(program, folder.Path());
    console.Type("y\r");
    StartRecovery(program.openClass, program.screen, program.settings);
    ASSERT_EQ(program.openClass.book.LastName(2), "Baker");
    bool asked = false;
    console.OnWait(
        [&](const HeadlessConsole& shown) { asked = asked || ScreenHas(shown, kQuestion); });
    console.Type("n\r");  // the answer, when asked, keeps their files
    const bool saved = SaveFile(program.openClass, program.screen, program.settings);
    EXPECT_EQ(asked, c.replaced);
    EXPECT_EQ(saved, !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(testing::ReadBytes(classFile), before);
    } else {
      EXPECT_NE(testing::ReadBytes(classFile), before);
    }
  }
}

}  // namespace
}  // namespace mkt
