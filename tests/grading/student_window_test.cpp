/*
 * Drives the student window with scripted keys on a headless console and checks the drawn text and
 * attributes, the cursor, the beeps and the class left behind. SetUp fills a small class, PressAll
 * queues the keys, and the window then reads them until it closes or the script runs dry. RunOpen
 * expects the dry script, so the screen can be read with the window still up, while RunClosed
 * expects a script that closes the window with no key left. Tests that loop over cases share one
 * console and one class, so state carried between cases has to be reset.
 */
#include "grading/student_window.h"

#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace mkt {
namespace {

using key::kDown;
using key::kEsc;
using key::kUp;

// The width counts bytes, not screen cells, and must be at least text.size(), because the unsigned
// subtraction would wrap to a huge count.
std::string Pad(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

class StudentWindowTest : public testing::ProgramTest {
 protected:
  // Also called again inside looped tests. It rewrites just the fields named here, so a case that
  // changes anything else, such as row 1's ID, must reset that itself.
  void SetUp() override {
    UseColor();
    book().SetLastName(1, "Baker");
    book().SetFirstName(1, "Ann");
    book().SetLastName(2, "Adams");
    book().SetLastName(3, "Clark");
    book().SetGrade(1, 2, 1, "80");
    book().SetStudentId(2, "S-2");
    // Starting from a saved class means a later true comes from what the window did.
    program.openClass.notSaved = false;
  }
  // Runs the window for the row on the script; it stays open when the script
  // runs out, so the screen shows it as the teacher sees it.
  void RunOpen(int row, const std::vector<Keystrokes>& script) {
    PressAll(script);
    EXPECT_THROW(StudentWindow(program.openClass, row, program.screen), ScriptExhausted);
  }
  // The script ends with the window closed (Esc, or the student taken out).
  bool RunClosed(int row, const std::vector<Keystrokes>& script) {
    PressAll(script);
    const bool opened = StudentWindow(program.openClass, row, program.screen);
    // A key left over would mean the window closed earlier than the script expected.
    EXPECT_EQ(console.KeysLeft(), 0u);
    return opened;
  }
  Gradebook& book() { return program.openClass.book; }
  // The beeps of a key refused (a question beeps at another pitch).
  int RefusalBeeps() const {
    int beeps = 0;
    for (const BeepRecord& beep : console.Beeps()) beeps += beep.hertz == 800 ? 1 : 0;
    return beeps;
  }
};

TEST_F(StudentWindowTest, WindowInColourAndMonochrome) {
  struct Case {
    bool color;
    int editor, help;
  } cases[] = {{true, 0x30, 0x17}, {false, 0x70, 0x07}};
  book().SetStudentId(1, "S-1001");
  book().SetEmail(1, "ann.b\xC3\xA9@school.example");  // é, one cell on the screen
  book().SetWithdrawn(1, true);
  for (const Case& c : cases) {
    if (c.color)
      UseColor();
    else
      UseMonochrome();
    RunOpen(1, {});
    EXPECT_EQ(Text(5, 3, 3), "╓");
    EXPECT_NE(Text(5, 4, 77).find(" Student "), std::string::npos);
    EXPECT_EQ(Text(19, 78, 78), "╜");
    // Text includes both end columns, so 7 to 40 is 34 cells. The e-mail line below spans the same
    // cells but is padded to 35, because Pad counts the bytes of é.
    EXPECT_EQ(Text(6, 7, 40), Pad("Student 1: Baker, Ann", 34));
    EXPECT_EQ(Text(9, 7, 36), Pad("ID:      S-1001", 30));
    EXPECT_EQ(Text(11, 7, 40), Pad("E-mail:  ann.bé@school.example", 35));  // é: two bytes
    EXPECT_EQ(Text(13, 7, 27), "Withdrawn (y/n): Yes ");
    EXPECT_EQ(Text(15, 7, 23), "Remove from class");
    EXPECT_NE(Text(17, 4, 77).find(" Student ID at the learning platform "), std::string::npos);
    EXPECT_NE(Text(18, 4, 77).find("Press Esc when done"), std::string::npos);
    EXPECT_EQ(Attr(9, 16), c.editor) << c.color;
    EXPECT_EQ(Attr(13, 24), c.editor) << c.color;
    EXPECT_EQ(Attr(17, 10), c.help) << c.color;
    // The window opens on the ID: its label starts at column 7 and is 9 cells wide, which puts the
    // cursor at 7 + 9 = 16.
    EXPECT_EQ(console.CursorRow(), 9);
    EXPECT_EQ(console.CursorColumn(), 16);
  }
}

// The moves stop at both ends instead of wrapping: Up on the ID stays there, and a fourth Down
// stays on Remove, which the third had reached.
TEST_F(StudentWindowTest, ArrowsMoveBetweenTheFieldsWithTheirHelp) {
  struct Case {
    std::vector<Keystrokes> keys;
    int row, column;
    const char* help;
  } cases[] = {
      {{kUp}, 9, 16, " Student ID at the learning platform "},
      {{kDown}, 11, 16, " E-mail address "},
      {{kDown, kDown}, 13, 24, " Kept with every grade, left out of the class figures "},
      {{kDown, kDown, kDown, kDown}, 15, 7, " Takes the student out of the class "},
      {{kDown, kDown, kDown, kUp}, 13, 24, " Kept with every grade"},
  };
  for (const Case& c : cases) {
    RunOpen(1, c.keys);
    EXPECT_EQ(console.CursorRow(), c.row) << c.help;
    EXPECT_EQ(console.CursorColumn(), c.column) << c.help;
    EXPECT_NE(Text(17, 4, 77).find(c.help), std::string::npos) << Text(17, 4, 77);
  }
}

// The ID and e-mail are edited through the line editor (an ID there asks
// first), Withdrawn takes y and n and nothing else; what was entered stays.
TEST_F(StudentWindowTest, FieldsTakeWhatIsTypedAndEscKeepsIt) {
  struct Case {
    const char* name;
    int row;
    std::vector<Keystrokes> keys;
    const char* id;
    const char* email;
    bool withdrawn;
    int beeps;
    bool notSaved = true;  // the class was changed, even back to what it was
  } cases[] = {
      {"an ID and an e-mail on a student with none",
       1,
       {"  A-17 \r", kDown, "ann\x82@school.example\r", kEsc},
       "A-17",
       "ann\xC3\xA9@school.example",
       false,
       0},
      {"an ID over an ID, after Field Not Empty",
       2,
       {"T", "y\r", "-9\r", kEsc},
       "T-9",
       "",
       false,
       0},
      {"an ID over an ID declined", 2, {"T", "n\r", kEsc}, "S-2", "", false, 0, false},
      {"Withdrawn: y, Enter does nothing, another key beeps",
       1,
       {kDown, kDown, "y", "\r", "x", kEsc},
       "",
       "",
       true,
       1},
      {"Withdrawn: y then n", 1, {kDown, kDown, "Y", "n", kEsc}, "", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings back row 2's ID, which an earlier case overwrote. Row 1's ID, e-mail and mark are not
    // touched by SetUp and are cleared next.
    SetUp();
    book().SetStudentId(1, "");
    book().SetEmail(1, "");
    book().SetWithdrawn(1, false);
    program.openClass.notSaved = false;
    // The console keeps its beeps across cases, so without this the count would include those of
    // earlier cases.
    console.ClearBeeps();
    EXPECT_TRUE(RunClosed(c.row, c.keys));
    EXPECT_EQ(book().StudentId(c.row), c.id);
    EXPECT_EQ(book().Email(c.row), c.email);
    EXPECT_EQ(book().Withdrawn(c.row), c.withdrawn);
    EXPECT_EQ(RefusalBeeps(), c.beeps);
    EXPECT_EQ(program.openClass.notSaved, c.notSaved);
  }
}

TEST_F(StudentWindowTest, RemoveAsksThenTakesTheRowOutAndCloses) {
  struct Case {
    const char* answer;
    std::vector<std::string> lastNames;
    int adamsRow;
  } cases[] = {{"y\r", {"Adams", "Clark", ""}, 1}, {"n\r", {"Baker", "Adams", "Clark"}, 2}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> asked;
    // The question is gone once the window has closed, so row 12 is copied at each wait for a key
    // and searched afterwards.
    console.OnWait([&](const HeadlessConsole& shown) { asked.push_back(shown.Row(12)); });
    std::vector<Keystrokes> keys = {kDown, kDown, kDown, "\r", c.answer};
    // After "n" the window stays open and needs Esc. After "y" it closes by itself, and an extra
    // Esc would fail the check for keys left.
    if (std::string(c.answer) == "n\r") keys.push_back(kEsc);
    EXPECT_TRUE(RunClosed(1, keys));
    // The callback holds a reference to asked, which ends with this pass of the loop, so it must
    // be taken off first.
    console.OnWait({});
    bool question = false;
    for (const std::string& row : asked) {
      question = question || row.find("Remove Baker, Ann (y/n)? ") != std::string::npos;
    }
    EXPECT_TRUE(question) << c.answer;
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(book().LastName(row), c.lastNames[static_cast<std::size_t>(row - 1)]);
    }
    // The rows move up whole: Adams takes his grade and ID along.
    EXPECT_EQ(book().Grade(1, c.adamsRow, 1), "80");
    EXPECT_EQ(book().StudentId(c.adamsRow), "S-2");
  }
}

TEST_F(StudentWindowTest, NoWindowOnARowWithoutAStudent) {
  // Row 4 has no name. The script is empty, so a window that waited for even one key would throw
  // instead of returning false.
  EXPECT_FALSE(RunClosed(4, {}));
  EXPECT_EQ(RefusalBeeps(), 1);
  EXPECT_EQ(Text(5, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace mkt
