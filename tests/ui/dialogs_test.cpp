/*
 * Runs the text-mode dialogs (field editor, yes/no and choice questions, popup menu, problem box,
 * status line) against a console held in memory and checks what they return and leave on the
 * screen. Keys are queued before the call, since the dialog reads them from the console's script
 * while it runs. A script that runs out throws ScriptExhausted, and the layout tests use that to
 * stop a dialog half way and look at its cells. Other tests let the dialog finish, then check the
 * result, the beeps, the keys left over or that the screen came back.
 */
#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/headless_console.h"
#include "ui/line_editor.h"
#include "ui/popup_menu.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// The text comes in by value because EditField changes it in place; the edited copy is the result.
std::string EditWith(HeadlessConsole& console, std::string text, int maxLength, char low, char high,
                     const std::string& keys) {
  console.Type(keys);
  ColorPair colors{0, 0};
  // The field names its column before its row, while Text and CellAttr take the row first: this
  // one is read back at row 5, column 10.
  EditField(console, {10, 5, maxLength, {low, high}}, text, colors);
  return text;
}

TEST(EditFieldTest, EditingKeys) {
  // Starting text longer than the limit is not cut. With a limit of 4, "toolongtext" refuses the
  // x, and Backspace then takes one character off its end.
  struct Case {
    std::string start;
    int maxLength;
    char low, high;
    std::string keys;
    std::string result;
  } cases[] = {
      {"Smith", 15, ' ', 'z', "\b\b\r", "Smi"}, {"Smith", 15, ' ', 'z', "\x1b", ""},
      {"85", 4, '0', '9', "I0\r", "I0"},     // capital I replaces a digits-only entry
      {"85", 4, '0', '9', "x\r", "85"},      // outside the range: ignored
      {"abc", 3, ' ', 'z', "de\b\r", "ab"},  // full field ignores typing, Backspace works
      {"  ab", 15, ' ', 'z', "c\r", "abc"},  // leading blanks go on Enter
      {"", 15, ' ', 'z', "\b\b\r", ""},         {"toolongtext", 4, ' ', 'z', "x\b\r", "toolongtex"},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    EXPECT_EQ(EditWith(console, c.start, c.maxLength, c.low, c.high, c.keys), c.result) << c.keys;
    // The cursor must be hidden again on return, whether Enter or Esc ended the edit.
    EXPECT_FALSE(console.CursorVisible());
  }
}

TEST(EditFieldTest, ArrowKeysAreIgnoredWhole) {
  HeadlessConsole console;
  console.Press(key::kLeft);  // scan code 75 is 'K', inside the range
  console.Type("a\r");
  std::string text;
  ColorPair colors{0, 0};
  EditField(console, {10, 5, 15, {' ', 'z'}}, text, colors);
  EXPECT_EQ(text, "a");
  // The colours went in as 0 and 0, so these values were filled in by EditField.
  EXPECT_EQ(colors.foreground, 4);
  EXPECT_EQ(colors.background, 7);
  // The attribute holds the background in its high four bits: 7 * 16 + 4 = 0x74.
  EXPECT_EQ(console.CellAttr(5, 10), 0x74);
}

// Types the keys; kHan stands for a character code page 437 cannot hold.
constexpr char kHan = '\x01';
// A plain string cannot carry a key that has no byte, so the marker is swapped for that key here
// and the other characters go in one by one.
void TypeKeys(HeadlessConsole& console, const std::string& keys) {
  for (char c : keys) {
    if (c == kHan) {
      console.Press(key::kUnmappable);
    } else {
      console.Press(Key::Character(c));
    }
  }
}

TEST(EditFieldTest, WhatEachKindOfFieldTakes) {
  // Both sets of rules are the defaults and differ in name alone. Under them a decimal point or an
  // accented letter is dropped, where kGradeRules takes the point and kTextRules the letter.
  const FieldRules digitsOnly;
  const FieldRules query;
  struct Case {
    const char* name;
    const FieldRules& rules;
    char lowest, highest;
    // Some literals below are split after a hex escape because the escape takes in every hex digit
    // that follows: \xA4 and a following e would be read as one number.
    std::string keys, text;
    // Shows which key ended the edit. Tab ends the last name after "Adams", so A, m and y stay
    // queued; in the other cases Enter is the last key.
    std::size_t keysLeft;
    bool beep;
  } cases[] = {
      {"double quote refused", kTextRules, ' ', 'z', "O\"Neil\r", "ONeil", 0, false},
      {"accented letters", kTextRules, ' ', 'z',
       "N\xA3\xA4"
       "ez\r",
       "N\xA3\xA4"
       "ez",
       0, false},
      {"Greek letter, sharp s", kTextRules, ' ', 'z', "\xE3\xE1\r", "\xE3\xE1", 0, false},
      {"box, block and brace are no letters", kTextRules, ' ', 'z', "\xB3\xFE{x\r", "x", 0, false},
      {"not in a query", query, '!', 'z',
       "\x82"
       "a\r",
       "a", 0, false},
      {"character without a byte beeps", kTextRules, ' ', 'z', std::string("Li") + kHan + "\r",
       "Li", 0, true},
      {"one decimal point", kGradeRules, '0', '9', "1.2.5\r", "1.25", 0, false},
      {"point first", kGradeRules, '0', '9', ".5\r", ".5", 0, false},
      {"no point in a digits-only field", digitsOnly, '0', '9', "17.5\r", "175", 0, false},
      {"no letter in a grade", kGradeRules, '0', '9', "8\x82\r", "8", 0, false},
      {"Tab ends the last name", kLastNameRules, ' ', 'z', "Adams\tAmy", "Adams", 3, false},
      {"Tab has no use elsewhere", kTextRules, ' ', 'z', "Amy\tB\r", "AmyB", 0, false},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    TypeKeys(console, c.keys);
    std::string text;
    ColorPair colors{0, 0};
    EditField(console, {10, 5, 15, {c.lowest, c.highest}, c.rules}, text, colors);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(console.KeysLeft(), c.keysLeft) << c.name;
    // Refused keys are dropped in silence; the beep is kept for a character that has no byte.
    EXPECT_EQ(console.Beeps().size(), c.beep ? 1u : 0u) << c.name;
    if (c.beep) {
      EXPECT_EQ(console.Beeps()[0].hertz, 800) << c.name;
    }
  }
}

TEST(EditFieldTest, AccentedLettersShowTheirGlyphs) {
  HeadlessConsole console;
  console.Type("Jos\x82\r");
  std::string text;
  ColorPair colors{0, 0};
  EditField(console, {10, 5, 15, {' ', 'z'}, kTextRules}, text, colors);
  // The console gives the text back as UTF-8, so byte 0x82 of code page 437 reads as é. The
  // columns count cells, not bytes: four cells from 10 to 13.
  EXPECT_EQ(console.Text(5, 10, 13), "José");
}

TEST(AskQueryTest, WindowAndAllowedAnswers) {
  HeadlessConsole console;
  // The answer x is not among the allowed ones, so it costs one beep and the question stays open
  // for y.
  console.Type("x\ry\r");
  std::string answer = AskQuery(console, kColorScheme,
                                {"Field Not Empty, OK to Change? (y/n) ", 1, "YNyn", "Query"});
  EXPECT_EQ(answer, "y");
  ASSERT_EQ(console.Beeps().size(), 1u);
  EXPECT_EQ(console.Beeps()[0].hertz, 1000);
  // The screen is back as it was.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.RowBytes(row), std::string(80, '\0'));
}

TEST(AskQueryTest, LayoutWhileOpen) {
  HeadlessConsole console;
  console.Type("n");  // the script runs out while the dialog waits
  // The exception leaves the dialog without the screen being put back, which is what lets the
  // checks below see it.
  EXPECT_THROW(AskQuery(console, kColorScheme,
                        {"Field Not Empty, OK to Change? (y/n) ", 1, "YNyn", "Query"}),
               ScriptExhausted);
  EXPECT_EQ(console.Text(10, 20, 20), "╔");
  EXPECT_EQ(console.Text(10, 63, 63), "╗");
  EXPECT_EQ(console.Text(10, 38, 44), " Query ");
  EXPECT_EQ(console.Text(12, 23, 59), "Field Not Empty, OK to Change? (y/n) ");
  // The prompt is 37 characters from column 23, so the answer starts at 23 + 37 = 60.
  EXPECT_EQ(console.Text(12, 60, 60), "n");
  EXPECT_EQ(console.Text(14, 23, 34), "Esc - Cancel");
  EXPECT_EQ(console.CellAttr(12, 23), 14);
  EXPECT_EQ(console.Text(16, 22, 22), "▒");
}

TEST(AskQueryTest, EscReturnsEmpty) {
  HeadlessConsole console;
  // The 1 is an allowed answer and already typed, yet Esc drops it.
  console.Type("1\x1b");
  EXPECT_EQ(AskQuery(console, kMonochromeScheme,
                     {"1. Percentage  -or-  2. Letter (1/2)? ", 1, "12", "Select Grade Display"}),
            "");
}

constexpr Key Typed(char ch) {
  return Key::Character(ch);
}

// An empty field opens at once with the given key. A filled one asks first: for "Smith" and J, the
// keys "y", Enter clear the old name, J starts the new one and "ones" completes it. Any refusal
// leaves the text alone and returns false.
TEST(StartFieldEditTest, QuestionAndTypedKey) {
  const Key han = key::kUnmappable;
  struct Case {
    std::string start;
    Key key;
    int numeric;
    const FieldRules& rules;
    std::string keys, result;
    bool edited;
    std::size_t beeps;  // the question beeps once, a character without a byte once
  } cases[] = {
      {"", Typed('a'), 0, kTextRules, "\r", "a", true, 0},
      {"Smith", Typed('a'), 0, kTextRules, "n\r", "Smith", false, 1},   // declined: no editor
      {"Smith", Typed('a'), 0, kTextRules, "\x1b", "Smith", false, 1},  // Esc at the question
      {"Smith", Typed('J'), 0, kTextRules, "y\rones\r", "Jones", true, 1},
      // I on a full digits field starts empty
      {"85", Typed('I'), 1, kGradeRules, "y\r9\r", "9", true, 1},
      {"", Typed('I'), 1, kGradeRules, "\r", "I", true, 0},
      {"", Typed('\r'), 0, kTextRules, "\r", "", true, 0},
      {"", Typed('"'), 0, kTextRules, "\r", "", true, 0},
      {"", Typed('\xA4'), 0, kTextRules, "\r", "\xA4", true, 0},
      {"", Typed('.'), 1, kGradeRules, "5\r", ".5", true, 0},
      {"", han, 0, kTextRules, "\r", "", true, 1},  // opens the field, refused in it
      {"Wu", han, 0, kTextRules, "y\r\r", "", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + "/" + ::testing::PrintToString(c.key));
    HeadlessConsole console;
    console.Type(c.keys);
    std::string text = c.start;
    const Field field{5, 5, 15, c.numeric == 1 ? kDigitRange : kTextRange, c.rules};
    const bool edited = StartFieldEdit(console, kColorScheme, field, text, c.key);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(edited, c.edited);
    EXPECT_EQ(console.Beeps().size(), c.beeps);
    // A key left over would mean that the question or the editor ended too early.
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
}

// The File menu's lines.
constexpr std::string_view kFileLabels[] = {"    New File      ", "    Load File     ",
                                            "    Save File     ", "    Save As       "};

TEST(PopupMenuTest, FileMenuLayout) {
  // The script runs out while the menu is open, leaving it on the screen.
  HeadlessConsole open;
  // The labels are 18 wide, so with the left frame at column 30 they fill 31 to 48 and the right
  // frame is at 49. Below the title row 8 come a rule, the four items at 10 to 13, a rule at 14,
  // the hint at 15 and the bottom frame at 16.
  EXPECT_THROW(PopupMenu(open, 30, 8, kFileLabels, "File Menu", kColorScheme), ScriptExhausted);
  EXPECT_EQ(open.Text(8, 30, 30), "╓");
  EXPECT_EQ(open.Text(8, 49, 49), "╖");
  EXPECT_EQ(open.Text(8, 34, 44), " File Menu ");
  EXPECT_EQ(open.Text(9, 31, 48), std::string("──────────────────"));
  EXPECT_EQ(open.Text(10, 31, 48), "    New File      ");
  // 0x1F is colour 15 on 1, the highlight; 0x20 on the next item is colour 0 on 2.
  EXPECT_EQ(open.CellAttr(10, 31), 0x1F);  // item 1 highlighted
  EXPECT_EQ(open.CellAttr(11, 31), 0x20);
  EXPECT_EQ(open.Text(14, 31, 48), std::string("──────────────────"));
  EXPECT_EQ(open.Text(15, 31, 48), "▓▓▓ ↑↓ <Enter> ▓▓▓");
  EXPECT_EQ(open.Text(16, 30, 30), "╙");
  EXPECT_EQ(open.CellAttr(17, 32), 7);  // see-through bottom shadow
  EXPECT_EQ(open.CellAttr(9, 50), 7);
}

TEST(PopupMenuTest, MovesWrapAndResults) {
  struct Case {
    std::vector<Keystrokes> keys;
    // Items count from 1, and 0 means Esc. The bar wraps at both ends: Up from item 1 gives 4, and
    // four Downs come back to 1. In the last case the keys before Down do nothing, the digit 2
    // included, or the result would not be 2.
    int result;
  } cases[] = {
      {{"\r"}, 1},
      {{"\x1b"}, 0},
      {{key::kUp, "\r"}, 4},
      {{key::kDown, key::kDown, key::kDown, key::kDown, "\r"}, 1},
      {{key::kDown, "\x1b"}, 0},
      {{"2", "a", key::kLeft, key::kRight, key::kHome, key::kF1, key::kDown, "\r"}, 2},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    console.PressAll(c.keys);
    ScreenSave before;
    SaveScreen(console, before);
    EXPECT_EQ(PopupMenu(console, 30, 8, kFileLabels, "File Menu", kMonochromeScheme), c.result);
    ScreenSave after;
    SaveScreen(console, after);
    EXPECT_EQ(before, after);
  }
}

TEST(PopupMenuTest, OddWidthHint) {
  HeadlessConsole console;
  constexpr std::string_view kFivePorts[] = {
      "     LPT1:     ", "     LPT2:     ", "     LPT3:     ", "     COM2:     ",
      "     COM3:     "};
  EXPECT_THROW(PopupMenu(console, 30, 8, kFivePorts, "Port", kColorScheme), ScriptExhausted);
  // Labels 15 wide leave an odd space, so the hint has a second blank between the arrows and
  // Enter. That makes it 13 wide, with one cell over on each side. Five items put it on row 16,
  // one lower than in the File menu.
  EXPECT_EQ(console.Text(16, 32, 44), " ↑↓  <Enter> ");
}

TEST(ShowProblemTest, BoxTitleAndRestore) {
  struct Case {
    int code;
    // The title is centred in the 30 columns from 25 to 54, rounding down: 12 characters start at
    // 25 + 9 = 34, while 13 and 14 both start at 25 + 8 = 33.
    int column;
    std::string title;
  } cases[] = {{7, 34, " PROBLEM  7 "}, {53, 33, " PROBLEM  53 "}, {100, 33, " PROBLEM  100 "}};
  for (const Case& c : cases) {
    HeadlessConsole console;
    Program program(console);
    program.screen.colors.normal = {7, 1};
    program.screen.colors.message = {15, 1};
    EXPECT_THROW(ShowProblem(program.screen.console, program.screen.colors, "Disk full", c.code),
                 ScriptExhausted);
    EXPECT_EQ(console.Text(10, c.column, c.column + static_cast<int>(c.title.size()) - 1), c.title);
    EXPECT_EQ(console.Text(12, 28, 36), "Disk full");
    EXPECT_EQ(console.CellAttr(12, 28), 0x1F);
    EXPECT_EQ(console.Text(14, 28, 52), "Press any key to continue");
    EXPECT_EQ(console.Beeps().at(0).hertz, 1800);

    // 2000 is 80 columns by 25 rows. The pattern replaces the box left by the first call, so a
    // true restore can be told from mere blanking.
    PutText(console, 1, 1, std::string(2000, 'q'), 0x1E);
    ScreenSave before;
    SaveScreen(console, before);
    console.Press(key::kF1);
    ShowProblem(program.screen.console, program.screen.colors, "Disk full", c.code);
    ScreenSave after;
    SaveScreen(console, after);
    EXPECT_EQ(before, after);
    EXPECT_FALSE(console.PollKey());  // the key was taken whole
    // The console is left in the normal colours set above, not in those of the message.
    EXPECT_EQ(console.Foreground(), 7);
    EXPECT_EQ(console.Background(), 1);
  }
}

// A message longer than the box's line goes on at the next line, inside the frame.
TEST(ShowProblemTest, LongMessageWraps) {
  HeadlessConsole console;
  Program program(console);
  EXPECT_THROW(ShowProblem(program.screen.console, program.screen.colors,
                           "ABCDEFGH.ID1: student IDs not read", 99),
               ScriptExhausted);
  // The line holds 26 characters, columns 28 to 53. The first 26 of the message end with the blank
  // after "IDs", and the remaining 8 go to row 13, padded with blanks to the full width.
  EXPECT_EQ(console.Text(12, 28, 53), "ABCDEFGH.ID1: student IDs ");
  EXPECT_EQ(console.Text(13, 28, 53), "not read                  ");
  EXPECT_EQ(console.Text(12, 54, 54), console.Text(11, 54, 54));  // the frame stays
}

TEST(ShowStatusTest, LongPathKeepsItsEnd) {
  EXPECT_EQ(FileStatusText("/home/t/grades/MATH/ALG1.GP3", "x"),
            "File: /home/t/grades/MATH/ALG1.GP3");
  const std::string shown =
      FileStatusText("/home/teacher/schoolyear-2026/grades/MATH/ALG1.GP3", "x");
  // The text is held to 38 characters: 6 for "File: ", 3 for the dots and the last 29 of the path,
  // so the file name stays in view.
  EXPECT_EQ(shown, "File: ...ear-2026/grades/MATH/ALG1.GP3");
  EXPECT_EQ(shown.size(), 38u);
  // The second argument is shown only when the path is empty.
  EXPECT_EQ(FileStatusText("", "File: <New File>"), "File: <New File>");
}

TEST(ShowStatusTest, CutsAndBlanks) {
  HeadlessConsole console;
  PutText(console, 25, 1, std::string(80, 'x'), 7);
  ShowStatus(console, std::string(50, 'a'));
  // The status takes columns 1 to 39: one blank, then at most 38 characters. The x in column 40
  // shows that nothing beyond is touched.
  EXPECT_EQ(console.Text(25, 1, 40), " " + std::string(38, 'a') + "x");
  EXPECT_EQ(console.CellAttr(25, 2), 0x70);
  ShowStatus(console, "");
  // An empty status still blanks all 39 columns, so no part of the earlier one remains.
  EXPECT_EQ(console.Text(25, 1, 40), std::string(39, ' ') + "x");
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 1);
}

}  // namespace
}  // namespace mkt
