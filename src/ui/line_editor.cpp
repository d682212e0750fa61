/*
 * Edits one line of text in a fixed field on the screen, key by key, and builds the question
 * dialogs on the same loop. EditFieldNoting is that loop; EditField enters it with a fresh notice,
 * StartFieldEdit after dealing with the key that opened the field. AskYesNo goes through AskQuery,
 * which runs EditField inside a window, so opening a field that is not empty runs a whole second
 * edit for the confirmation. Text is changed in place, and an empty text is how Esc reaches the
 * callers.
 */
#include "ui/line_editor.h"

#include <algorithm>
#include <cstdio>

#include "codepage/letters.h"
#include "ui/keys.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// With blank set, the field's full width is wiped first, which a text that got shorter or was
// replaced needs; appending a character can do without.
void ShowField(Console& console, const Field& field, const std::string& text, ColorPair colors,
               bool blank) {
  console.SetColors(colors.foreground, colors.background);
  console.MoveCursor(field.row, field.column, 1);
  if (blank) {
    console.PrintText(std::string(field.maxLength > 0 ? field.maxLength : 0, ' '));
    console.MoveCursor(field.row, field.column, 1);
  }
  console.PrintText(text);
  console.SetColors(kAfterEdit.foreground, kAfterEdit.background);
}

// Compares the typed key with the range as texts, by character code.
bool InRange(const std::string& key, char lowest, char highest) {
  return !key.empty() && !CodeOrderBefore(key, std::string(1, lowest)) &&
         !CodeOrderBefore(std::string(1, highest), key);
}

// A character outside the range that the field's rules still take.
bool RulesTake(unsigned char code, const FieldRules& rules, const std::string& text) {
  if (rules.letters && IsLetterBeyondAscii(static_cast<char>(code))) return true;
  if (rules.excusedMark && (code == 'X' || code == 'x')) return true;
  return rules.decimalPoint && code == '.' && text.find('.') == std::string::npos;
}

bool Refused(unsigned char code, const FieldRules& rules) {
  return rules.refused.find(static_cast<char>(code)) != std::string::npos;
}

// The status line's text for a letter code page 437 has no byte for. The
// screen shows code page 437 only, so the letter goes by its code point.
std::string UnmappableLetterText(char32_t codePoint) {
  if (codePoint == 0) return "That letter is not in code page 437";
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
  return std::string("Letter ") + number + " is not in code page 437";
}

// A refused letter beeps and is named on the status line until the next key,
// which puts back what the line showed.
class RefusedLetterNotice {
 public:
  void Show(Console& console, char32_t letter) {
    key::BeepUnused(console);
    // An earlier notice goes first; otherwise its text would be saved as what the line showed.
    Clear(console);
    const ScreenBuffer& screen = console.Screen();
    for (int cell = kFirst; cell < kFirst + kCells; ++cell) {
      saved_.push_back(static_cast<char>(screen.Char(cell)));
      saved_.push_back(static_cast<char>(screen.Attr(cell)));
    }
    const int foreground = console.Foreground();
    const int background = console.Background();
    const int row = console.CursorRow();
    const int column = console.CursorColumn();
    const bool visible = console.CursorVisible();
    ShowStatus(console, UnmappableLetterText(letter));
    console.SetColors(foreground, background);
    console.MoveCursor(row, column, visible ? 1 : 0);
  }
  void Clear(Console& console) {
    // Two bytes a cell: saved_[4] and saved_[5] belong to column 3. With nothing saved the loop
    // does not run, so a second call has no effect.
    for (std::size_t i = 0; i + 1 < saved_.size(); i += 2) {
      console.Screen().Set(kFirst + static_cast<int>(i / 2), static_cast<std::uint8_t>(saved_[i]),
                           static_cast<std::uint8_t>(saved_[i + 1]));
    }
    saved_.clear();
  }

 private:
  // Row 25, columns 1 to 39: the part of the status line ShowStatus writes.
  static constexpr int kFirst = (kScreenRows - 1) * kScreenColumns;
  static constexpr int kCells = 39;
  std::string saved_;  // character and attribute of each cell; empty when nothing is shown
};

// Leading blanks go when the field closes.
void CloseField(Console& console, int column, int row, std::string& text) {
  // For an empty or all-blank text find_first_not_of gives npos, which min turns into the text's
  // size, so the whole text goes.
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  console.MoveCursor(row, column, 0);
}

}  // namespace

bool OpensField(Key key) {
  if (key.IsUnmappable()) return true;
  const auto code = static_cast<unsigned char>(key.character);
  return key == key::kEnter || code >= 32;
}

namespace {

void EditFieldNoting(Console& console, const Field& field, std::string& text, ColorPair& colors,
                     RefusedLetterNotice& notice) {
  if (colors.foreground == 0 && colors.background == 0) colors = kEditedField;
  const FieldRules& rules = field.rules;
  ShowField(console, field, text, colors, true);
  const auto low = static_cast<unsigned char>(field.range.lowest);
  const auto high = static_cast<unsigned char>(field.range.highest);
  bool inRefusedFraction = false;  // after a refused point, until a key that is no digit
  for (;;) {
    const Key key = console.WaitKey();
    const auto code = static_cast<unsigned char>(key.character);
    // Put back before the key is acted on, as Enter and Esc leave the loop and would leave the
    // notice standing.
    notice.Clear(console);
    const bool digit = code >= '0' && code <= '9';
    // Typing 12.5 in a whole-number field: the point beeps and sets the flag, the 5 is dropped,
    // and the text stays 12. A Backspace or a letter after that ends the dropping.
    if (!digit) inRefusedFraction = false;
    if (rules.wholeNumber && code == '.') {
      key::BeepUnused(console);
      inRefusedFraction = true;
    } else if (inRefusedFraction) {
      // A digit of the fraction: dropped with its point.
    } else if (key == key::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        ShowField(console, field, text, colors, true);
      }
    } else if (key == key::kEnter || (key == key::kTab && rules.tabEnds)) {
      CloseField(console, field.column, field.row, text);
      return;
    } else if (key == key::kEsc) {
      // An emptied text is the sole sign of Esc; Enter on an empty field looks the same to the
      // caller.
      text.clear();
      console.MoveCursor(field.row, field.column, 0);
      return;
    } else if (!key.HasCharacter()) {
      // An arrow or function key, or a character the code page has no byte
      // for: that one is refused aloud.
      if (key.IsUnmappable()) notice.Show(console, key.letter);
    } else if (((code >= low && code <= high) || RulesTake(code, rules, text)) &&
               !Refused(code, rules)) {
      if (static_cast<int>(text.size()) < field.maxLength) {
        text += static_cast<char>(code);
        ShowField(console, field, text, colors, false);
      }
    } else if (code == 'I') {
      text = "I";
      ShowField(console, field, text, colors, true);
    }
  }
}

}  // namespace

void EditField(Console& console, const Field& field, std::string& text, ColorPair& colors) {
  RefusedLetterNotice notice;
  EditFieldNoting(console, field, text, colors, notice);
}

bool StartFieldEdit(Console& console, const ColorScheme& colors, const Field& field,
                    std::string& text, Key typedKey) {
  // Shared with the edit loop, so the notice for the opening key is cleared by the first key read
  // there.
  RefusedLetterNotice notice;
  const FieldRules& rules = field.rules;
  if (typedKey.IsUnmappable()) notice.Show(console, typedKey.letter);
  if (rules.wholeNumber && typedKey == Key::Character('.')) key::BeepUnused(console);
  ColorPair fieldColors = colors.field;
  const auto code = static_cast<unsigned char>(typedKey.character);
  const std::string typed = typedKey.HasCharacter() ? std::string(1, typedKey.character) : "";
  // The rules are asked with an empty text because the key would start a new one, so a point can
  // open a grade field even if the old grade has one.
  const bool keyFits =
      !typed.empty() &&
      (InRange(typed, field.range.lowest, field.range.highest) || RulesTake(code, rules, {})) &&
      !Refused(code, rules);
  if (!text.empty()) {
    if (AskYesNo(console, colors, "Field Not Empty, OK to Change? (y/n) ", "Query") !=
        Answer::kYes) {
      return false;
    }
    text = keyFits ? typed : std::string{};
  } else {
    text = (keyFits || typed == "I") ? typed : std::string{};
  }
  EditFieldNoting(console, field, text, fieldColors, notice);
  return true;
}

std::string AskQuery(Console& console, const ColorScheme& colors, const Query& query,
                     std::string& answer) {
  ColorPair queryColors = colors.query;
  const std::string& prompt = query.prompt;
  // The window starts at column 20 and its text at 23, so 6 leaves three columns on each side. A
  // prompt of 37 characters with a one-character answer gives 37 + 1 + 6 = 44.
  const int width = std::max(static_cast<int>(prompt.size()) + query.maxLength,
                             static_cast<int>(query.note.size())) +
                    6;
  ScreenSave save;
  SaveScreen(console, save);
  DrawWindow(console, {10, 20, 6, width}, {queryColors, kFrameDouble, kShadowSampledRight},
             query.title);
  console.Beep(1000, 1);
  console.SetColors(queryColors.foreground, queryColors.background);
  WriteAt(console, 12, 23, prompt, queryColors);
  if (!query.note.empty()) WriteAt(console, 13, 23, query.note, queryColors);
  WriteAt(console, 14, 23, "Esc - Cancel", queryColors);
  const Field field{.column = 23 + static_cast<int>(prompt.size()),
                    .row = 12,
                    .maxLength = query.maxLength,
                    .range = {'!', 'z'}};
  answer.erase(0, std::min(answer.size(), answer.find_first_not_of(' ')));
  for (;;) {
    EditField(console, field, answer, queryColors);
    // The answer must occur in allowed as one run of characters, which for YNyn and length 1 means
    // one of the four. An empty answer passes, or Esc could not leave the dialog; a wrong one is
    // wiped and asked for again.
    if (!query.allowed.empty() && !answer.empty() &&
        query.allowed.find(answer) == std::string::npos) {
      answer.clear();
      continue;
    }
    break;
  }
  RestoreScreen(console, save);
  return answer;
}

std::string AskQuery(Console& console, const ColorScheme& colors, const Query& query) {
  std::string answer;
  return AskQuery(console, colors, query, answer);
}

Answer AskYesNo(Console& console, const ColorScheme& colors, const std::string& prompt,
                const std::string& title, const std::string& note) {
  const std::string answer = AskQuery(console, colors, {prompt, 1, "YNyn", title, note});
  // Enter on an empty field counts as cancelled, just as Esc does.
  if (answer.empty()) return Answer::kCancelled;
  return answer == "Y" || answer == "y" ? Answer::kYes : Answer::kNo;
}

}  // namespace mkt
