/*
 * Drives the categories window with scripted keys and compares the screen, cursor, beeps and book
 * with what each script should leave. RunOpen lets the keys run out while the window still waits,
 * so its last picture stays for inspection; RunClosed adds Esc and lets the window return. Both
 * work on the fixture's one open class, so a test that edits in a loop calls SetUp again before
 * each run.
 */
#include "grading/categories_window.h"

#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

using key::kDown;
using key::kEsc;
using key::kLeft;
using key::kRight;
using key::kUp;

// Bit n stands for grade number n. An empty list gives the empty set.
GradeNumberSet Numbers(const std::vector<int>& list) {
  GradeNumberSet numbers;
  for (int n : list) numbers[n] = true;
  return numbers;
}

class CategoriesWindowTest : public testing::ProgramTest {
 protected:
  // The totals tested below rest on these figures: weights 40 + 60 = 100, and 6 + 2 = 8 grade
  // numbers placed, which leaves 40 of 48 in no category.
  void SetUp() override {
    UseColor();
    program.openClass.book = Gradebook();
    book().SetCategory(1, {"Quizzes", 40, 1, Numbers({1, 2, 3, 4, 5, 6})});
    book().SetCategory(2, {"Tests", 60, 0, Numbers({7, 9})});
    program.openClass.notSaved = false;
  }
  void RunOpen(const std::vector<Keystrokes>& script) {
    PressAll(script);
    // Callers pass no Esc, so the window must ask for one key more than there is. If it closed
    // early, nothing would be thrown and this would fail.
    EXPECT_THROW(CategoriesWindow(program.openClass, program.screen), ScriptExhausted);
  }
  void RunClosed(const std::vector<Keystrokes>& script) {
    PressAll(script);
    PressAll({kEsc});
    CategoriesWindow(program.openClass, program.screen);
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
  Gradebook& book() { return program.openClass.book; }
  // The beeps of a key or a text refused (a question beeps at another pitch).
  int RefusalBeeps() const {
    int beeps = 0;
    for (const BeepRecord& beep : console.Beeps()) beeps += beep.hertz == 800 ? 1 : 0;
    return beeps;
  }
};

TEST_F(CategoriesWindowTest, WindowInColourAndMonochrome) {
  struct Case {
    bool color;
    int editor, help;
  } cases[] = {{true, 0x30, 0x17}, {false, 0x70, 0x07}};
  for (const Case& c : cases) {
    if (c.color)
      UseColor();
    else
      UseMonochrome();
    RunOpen({});
    EXPECT_EQ(Text(3, 3, 3), "╓");
    EXPECT_EQ(Text(3, 35, 46), " Categories ");
    EXPECT_EQ(Text(19, 3, 3), "╙");
    EXPECT_EQ(Text(4, 8, 57), "Name            Weight  Drop lowest  Grade numbers");
    EXPECT_EQ(Text(6, 5, 52), "1. Quizzes          40 %        1       1-6     ");
    // Neighbouring grade numbers are joined to a range, others are listed one by one. Dropping 0
    // grades shows as a blank.
    EXPECT_EQ(Text(7, 5, 52), "2. Tests            60 %                7,9     ");
    EXPECT_EQ(Text(8, 5, 52), "3.                     %                        ");
    EXPECT_EQ(Text(13, 5, 6), "8.");
    EXPECT_EQ(Text(15, 8, 76),
              "Sum of the weights: 100%      Grade numbers in no category: 40 of 48 ");
    EXPECT_NE(Text(17, 4, 77).find(" Name of the category "), std::string::npos);
    EXPECT_NE(Text(18, 4, 77).find("Press Esc when done"), std::string::npos);
    EXPECT_EQ(Attr(6, 8), c.editor) << c.color;
    EXPECT_EQ(Attr(15, 8), c.editor) << c.color;
    EXPECT_EQ(Attr(17, 10), c.help) << c.color;
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(console.CursorColumn(), 8);
  }
}

TEST_F(CategoriesWindowTest, LeftAndRightGoAlongALineUpAndDownBetweenCategories) {
  struct Case {
    std::vector<Keystrokes> keys;
    int row, column;
    const char* help;
  } cases[] = {
      {{kLeft, kUp}, 6, 8, " Name of the category "},
      {{kRight}, 6, 25, " Its weight in the average, 0 to 100 percent "},
      {{kRight, kRight}, 6, 37, " How many of its lowest grades are left out, 0 to 9 "},
      {{kRight, kRight, kRight, kRight}, 6, 45, " Its grade numbers, such as 1-6,9 "},
      {{kRight, kDown, kDown}, 8, 25, " Its weight in the average"},
      {{kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 13, 8, " Name of"},
  };
  // These keys only move the cursor, so the cases need no SetUp between them. Moves stop at the
  // edges: nine Downs from row 6 end at row 13, the eighth category.
  for (const Case& c : cases) {
    RunOpen(c.keys);
    EXPECT_EQ(console.CursorRow(), c.row) << c.help;
    EXPECT_EQ(console.CursorColumn(), c.column) << c.help;
    EXPECT_NE(Text(17, 4, 77).find(c.help), std::string::npos) << Text(17, 4, 77);
  }
}

// What is typed goes into the category at once; what a field cannot take is
// refused with a beep and its reason on the status line, and the category
// stays as it was.
TEST_F(CategoriesWindowTest, FieldsTakeWhatFitsAndRefuseTheRest) {
  struct Case {
    const char* name;
    // The first key on a filled field brings up a yes/no question, so the text is split around the
    // answer: "W", "y", "ork" enters Work, and "1", "y", "50" enters 150, over the limit. An empty
    // field takes its text straight away, as with Project.
    std::vector<Keystrokes> keys;
    int index;
    GradeCategory after;
    const char* status;  // empty: nothing refused
  } cases[] = {
      {"a new category, field by field",
       {kDown, kDown, "Project\r", kRight, "20\r", kRight, "2\r", kRight, "10-12,8\r"},
       3,
       {"Project", 20, 2, Numbers({8, 10, 11, 12})},
       ""},
      {"a name over a name, after Field Not Empty",
       {"W", "y\r", "ork\r"},
       1,
       {"Work", 40, 1, Numbers({1, 2, 3, 4, 5, 6})},
       ""},
      {"a list emptied takes the numbers out",
       {kDown, kRight, kRight, kRight, "\r", "y\r", "\r"},
       2,
       {"Tests", 60, 0, {}},
       ""},
      {"a weight over 100",
       {kRight, "1", "y\r", "50\r"},
       1,
       {"Quizzes", 40, 1, Numbers({1, 2, 3, 4, 5, 6})},
       "The weight is 0 to 100 percent"},
      {"a grade number another category holds",
       {kDown, kRight, kRight, kRight, "8", "y\r", ",3,10\r"},
       2,
       {"Tests", 60, 0, Numbers({7, 9})},
       "Grade 3 is in Quizzes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string status = c.status;
    const auto statusShown = [&] {
      return Text(25, 2, 1 + static_cast<int>(status.size())) == status;
    };
    SetUp();
    console.ClearBeeps();
    RunOpen(c.keys);
    EXPECT_EQ(book().Category(c.index), c.after);
    EXPECT_EQ(RefusalBeeps(), status.empty() ? 0 : 1);
    EXPECT_TRUE(statusShown()) << Text(25, 1, 39);
    // The next key puts the status line back; Esc closes, the change kept.
    SetUp();
    ShowStatus(console, "File: ALG1.GP1");
    std::vector<Keystrokes> keys = c.keys;
    keys.push_back(kUp);
    RunClosed(keys);
    EXPECT_EQ(book().Category(c.index), c.after);
    // An accepted change marks the class as unsaved; a refused one must leave the flag down.
    EXPECT_EQ(program.openClass.notSaved, status.empty());
    EXPECT_EQ(Text(25, 2, 15), "File: ALG1.GP1");
  }
}

TEST_F(CategoriesWindowTest, TotalsFollowTheCategories) {
  // The weights become 40 + 30 = 70. The list becomes 7-48, which is 42 numbers, and with the 6 of
  // Quizzes all 48 are placed. The 7 and 9 that Tests already held do not count as taken.
  RunOpen({kDown, kRight, "3", "y\r", "0\r", kRight, kRight, "7", "y\r", "-48\r"});
  EXPECT_EQ(Text(15, 8, 76),
            "Sum of the weights: 70%       Grade numbers in no category: 0 of 48  ");
}

}  // namespace
}  // namespace mkt
