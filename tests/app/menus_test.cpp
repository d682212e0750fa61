/*
 * Plays whole keystroke scripts through the menus and the grid, then checks which questions were
 * asked and what became of the class, its file and its statistics. A hook on the console records
 * screen row 12 at each wait, and the checks search those rows for a prompt. The cases share one
 * program and one temporary folder, so the loop resets the program's state before each setup,
 * queues the keys, runs the main loop and only then checks.
 */
#include "app/menus.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "filing/load_save.h"
#include "model/grade_computation.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

using key::kDown;
using key::kF1;
using key::kF3;
using key::kRight;

// Each of the three prompts contains "(y/n)", so a search for that text alone finds any of them.
constexpr char kSaveQuestion[] = "Changes Not Saved, Save (y/n)? ";
constexpr char kKeepQuestion[] = "Keep the Current Class List (y/n)? ";
constexpr char kChangeQuestion[] = "Field Not Empty, OK to Change? (y/n) ";

class MenusTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    // Folder and file names typed in the scripts are resolved from here, which keeps saved classes
    // inside the temporary folder.
    program.settings.startFolder = folder.Path();
    program.settings.printerDevice = "LPT1:BIN";
    // Every question shows its prompt on row 12 while it waits.
    console.OnWait([this](const HeadlessConsole& shown) { rows12.push_back(shown.Row(12)); });
  }
  // Looks for the prompt anywhere in the row, since the row also holds whatever stands beside it
  // on the screen.
  bool Asked(const std::string& prompt) const {
    for (const std::string& row : rows12) {
      if (row.find(prompt) != std::string::npos) return true;
    }
    return false;
  }
  // Puts cells[i] in the given column of page 1 for student i + 1, then recomputes that column's
  // average and deviation. The statistics switch has to be set before the two updates, so that
  // they work with the column's final settings.
  void Grades(int column, const std::vector<std::string>& cells, bool statistics) {
    for (std::size_t i = 0; i < cells.size(); ++i) book().SetGrade(1, i + 1, column, cells[i]);
    EditColumn(book(), column,
               [&](GradeColumn& settings) { settings.statisticsOn = statistics ? 1 : 0; });
    book().SetPageFlag(1, 1);
    UpdateClassAverage(book(), 1, column);
    UpdateStdDeviation(book(), 1, column);
  }
  // MATH/ALG1.GP1 on disk: g1 two 50s with statistics off, g2 70 80 90 with
  // statistics on. The class in memory afterwards is another one.
  void SaveOtherClass() {
    Grades(1, {"50", "50"}, false);
    Grades(2, {"70", "80", "90"}, true);
    // The folder lasts through all cases and an earlier one may have made MATH already;
    // create_directory accepts a directory that exists.
    std::filesystem::create_directory(folder / "MATH");
    ASSERT_TRUE(
        Save(program.openClass, program.screen, program.settings, folder / "MATH/ALG1.GP1"));
    // The class just saved must leave memory, or the load that follows could appear to work
    // without reading anything.
    program.openClass.book = Gradebook{};
    program.openClass.currentFileName.clear();
    // 40 and 60 average 50, the same as the two 50s on disk, so for g1 it is the deviation that
    // tells the two classes apart.
    Grades(1, {"40", "60"}, true);
    Grades(2, {"75", "75"}, true);
  }
  Gradebook& book() { return program.openClass.book; }
  std::string File(const std::string& relative) const {
    return testing::ReadBytes(folder / relative);
  }

  testing::TempFolder folder;
  // Row 12 as it stood at each wait, oldest first; cleared before the keys of a case are played.
  std::vector<std::string> rows12;
};

TEST_F(MenusTest, NoChangeLostAndStatisticsOfTheClassOnScreen) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<Keystrokes> keys;  // extended keys pressed, others typed
    std::function<void()> check;
  } cases[] = {
      {"New File with unsaved grades asks; Esc keeps them",
       [this] { Grades(1, {"85"}, false); },
       {kF1, "\r", "\x1b"},
       [this] {
         // Esc at the question abandons New File, so the grade must still be there.
         EXPECT_TRUE(Asked(kSaveQuestion));
         EXPECT_EQ(book().Grade(1, 1, 1), "85");
       }},
      {"New File with unsaved grades asks; n drops them",
       [this] { Grades(1, {"85"}, false); },
       {kF1, "\r", "n\r"},
       [this] {
         EXPECT_TRUE(Asked(kSaveQuestion));
         // Dropping the changes goes straight to an empty class, without the question about the
         // class list.
         EXPECT_FALSE(Asked(kKeepQuestion));
         EXPECT_EQ(book().Grade(1, 1, 1), "");
       }},
      {"New File with unsaved grades asks; y saves, then asks about the class list",
       [this] { Grades(1, {"85"}, false); },
       {kF1, "\r", "y\r", "MATH\r1\rALG1\r", "n\r"},
       [this] {
         EXPECT_TRUE(Asked(kKeepQuestion));
         // The typed MATH, 1 and ALG1 make up the path MATH/ALG1.GP1, and the grade can be found
         // in the file as plain text.
         EXPECT_NE(File("MATH/ALG1.GP1").find("85"), std::string::npos);
         EXPECT_EQ(book().Grade(1, 1, 1), "");
       }},
      {"New File with nothing unsaved asks nothing",
       [this] {
         Grades(1, {"85"}, false);
         // The loop marks the class unsaved before the setup runs, so a case about a saved class
         // clears the flag itself.
         program.openClass.notSaved = false;
       },
       {kF1, "\r"},
       [this] {
         EXPECT_FALSE(Asked("(y/n)"));
         EXPECT_EQ(book().Grade(1, 1, 1), "");
       }},
      {"Grade Display changed marks the class unsaved",
       [this] { program.openClass.notSaved = false; },
       {kF3, kDown, "\r", "2\r"},
       [this] {
         EXPECT_EQ(book().GradeDisplay(), kDisplayLetter);
         EXPECT_TRUE(program.openClass.notSaved);
       }},
      {"Grade Display chosen as it was changes nothing",
       [this] { program.openClass.notSaved = false; },
       {kF3, kDown, "\r", "1\r"},
       [this] { EXPECT_FALSE(program.openClass.notSaved); }},
      {"a grade without points asks before it goes; n keeps it",
       [this] {
         Grades(1, {"80"}, false);
         EditColumn(book(), 1, [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
         EditColumn(book(), 1, [&](GradeColumn& column) { column.pointsPossible = "50"; });
       },
       {kRight, kRight, "\r", "n\r"},
       [this] {
         EXPECT_TRUE(Asked(kChangeQuestion));
         EXPECT_EQ(book().Grade(1, 1, 1), "80");
         EXPECT_EQ(book().Points(1, 1, 1), "");
         // Refusing the change still moves the cursor on to the next student, from row 5 to row 6.
         EXPECT_EQ(program.view.grid.cursorRow, 6);
       }},
      {"a grade without points asks before it goes; y takes the points",
       [this] {
         Grades(1, {"80"}, false);
         EditColumn(book(), 1, [&](GradeColumn& column) { column.scoreType = kPointsCorrect; });
         EditColumn(book(), 1, [&](GradeColumn& column) { column.pointsPossible = "50"; });
       },
       {kRight, kRight, "\r", "y\r", "45\r"},
       [this] {
         EXPECT_EQ(book().Points(1, 1, 1), "45");
         // 45 points out of a possible 50 give the grade 90.
         EXPECT_EQ(book().Grade(1, 1, 1), "90");
       }},
      {"Load File shows the deviations of the class loaded",
       [this] {
         SaveOtherClass();
         program.openClass.notSaved = false;
       },
       {kF1, kDown, "\r", "MATH\r1\rALG1\r", kRight, kRight},
       [this] {
         EXPECT_EQ(program.openClass.currentFileName, folder / "MATH/ALG1.GP1");
         EXPECT_EQ(book().stdDeviation[1], 0.0);
         // The mean is 80, and (100 + 0 + 100) / 2 is 100, whose root is 10. The divisor is the
         // count less one; dividing by 3 would give about 8.2.
         EXPECT_DOUBLE_EQ(book().stdDeviation[2], 10.0);
         EXPECT_EQ(Text(3, 40, 54), "Class Ave: 50.0");
         EXPECT_EQ(Text(3, 58, 77), "Std Deviation:   0.0");
       }},
      {"New File clears the deviations",
       [this] {
         // 40 and 60 give a deviation above zero, so the 0.0 checked below can only come from
         // clearing it.
         Grades(1, {"40", "60"}, true);
         program.openClass.notSaved = false;
       },
       {kF1, "\r", kRight, kRight},
       [this] {
         EXPECT_EQ(book().stdDeviation[1], 0.0);
         EXPECT_EQ(Text(3, 58, 77), "Std Deviation:   0.0");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything a former case may have left is reset here, before the setup, which may override
    // any of it.
    program.openClass.book = Gradebook{};
    SetGradeColumnDefaults(program.openClass.book);
    program.view.grid = GridPosition{};
    program.openClass.currentFileName.clear();
    program.openClass.remembered = {};
    program.openClass.notSaved = true;
    program.openClass.rosterChanged = false;
    c.setup();
    rows12.clear();
    PressAll(c.keys);
    RunMainLoop();
    c.check();
  }
}

}  // namespace
}  // namespace mkt
