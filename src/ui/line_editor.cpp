#include "ui/line_editor.h"

#include <algorithm>

#include "codepage/letters.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace mkt {
namespace {

void ShowField(Console& console, int column, int row, const std::string& text, int maxLength,
               int foreground, int background, bool blank) {
  console.SetColors(foreground, background);
  console.MoveCursor(row, column, 1);
  if (blank) {
    console.PrintText(std::string(maxLength > 0 ? maxLength : 0, ' '));
    console.MoveCursor(row, column, 1);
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
  return rules.decimalPoint && code == '.' && text.find('.') == std::string::npos;
}

bool Refused(unsigned char code, const FieldRules& rules) {
  return rules.refused.find(static_cast<char>(code)) != std::string::npos;
}

bool IsUnmappable(const std::string& key) {
  return key == ExtendedKey(scan::kUnmappableCharacter);
}

// Leading blanks go when the field closes.
void CloseField(Console& console, int column, int row, std::string& text) {
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  console.MoveCursor(row, column, 0);
}

}  // namespace

bool OpensField(const std::string& key) {
  if (IsUnmappable(key)) return true;
  const auto code = static_cast<unsigned char>(key[0]);
  return key.size() == 1 && (code == key::kEnter || code >= 32);
}

void EditField(Console& console, int column, int row, std::string& text, int maxLength,
               int& foreground, int& background, char lowest, char highest,
               const FieldRules& rules) {
  if (foreground == 0 && background == 0) {
    foreground = kEditedField.foreground;
    background = kEditedField.background;
  }
  ShowField(console, column, row, text, maxLength, foreground, background, true);
  const auto low = static_cast<unsigned char>(lowest);
  const auto high = static_cast<unsigned char>(highest);
  for (;;) {
    const auto code = static_cast<unsigned char>(console.WaitKey()[0]);
    if (code == key::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        ShowField(console, column, row, text, maxLength, foreground, background, true);
      }
    } else if (code == key::kEnter || (code == key::kTab && rules.tabEnds)) {
      CloseField(console, column, row, text);
      return;
    } else if (code == key::kEsc) {
      text.clear();
      console.MoveCursor(row, column, 0);
      return;
    } else if (code == 0) {
      // The scan code of an arrow or function key, or of a character the
      // code page has no byte for: that one is refused aloud.
      if (console.WaitKey()[0] == scan::kUnmappableCharacter) key::BeepUnused(console);
    } else if (((code >= low && code <= high) || RulesTake(code, rules, text)) &&
               !Refused(code, rules)) {
      if (static_cast<int>(text.size()) < maxLength) {
        text += static_cast<char>(code);
        ShowField(console, column, row, text, maxLength, foreground, background, false);
      }
    } else if (code == 'I') {
      text = "I";
      ShowField(console, column, row, text, maxLength, foreground, background, true);
    }
  }
}

bool StartFieldEdit(Console& console, int column, int row, std::string& text,
                    const std::string& typedKey, int maxLength, int numeric, int displayType,
                    const FieldRules& rules) {
  if (IsUnmappable(typedKey)) key::BeepUnused(console);
  int foreground = ColorSchemeFor(displayType).field.foreground;
  int background = ColorSchemeFor(displayType).field.background;
  const char lowest = numeric == 1 ? '0' : ' ';
  const char highest = numeric == 1 ? '9' : 'z';
  const bool keyFits = typedKey.size() == 1 &&
                       (InRange(typedKey, lowest, highest) ||
                        RulesTake(static_cast<unsigned char>(typedKey[0]), rules, {})) &&
                       !Refused(static_cast<unsigned char>(typedKey[0]), rules);
  if (!text.empty()) {
    if (AskYesNo(console, "Field Not Empty, OK to Change? (y/n) ", "Query", displayType) !=
        Answer::kYes) {
      return false;
    }
    text = keyFits ? typedKey : std::string{};
  } else {
    text = (keyFits || typedKey == "I") ? typedKey : std::string{};
  }
  EditField(console, column, row, text, maxLength, foreground, background, lowest, highest, rules);
  return true;
}

std::string AskQuery(Console& console, const std::string& prompt, std::string& answer,
                     int maxLength, const std::string& allowed, const std::string& title,
                     int displayType) {
  int foreground = ColorSchemeFor(displayType).query.foreground;
  int background = ColorSchemeFor(displayType).query.background;
  const int width = static_cast<int>(prompt.size()) + maxLength + 6;
  ScreenSave save;
  SaveScreen(console, save);
  DrawWindow(console, {10, 20, 6, width},
             {{foreground, background}, kFrameDouble, kShadowSampledRight}, title);
  console.Beep(1000, 1);
  console.SetColors(foreground, background);
  WriteAt(console, 12, 23, prompt, foreground, background);
  WriteAt(console, 14, 23, "Esc - Cancel", foreground, background);
  const int fieldColumn = 23 + static_cast<int>(prompt.size());
  answer.erase(0, std::min(answer.size(), answer.find_first_not_of(' ')));
  for (;;) {
    EditField(console, fieldColumn, 12, answer, maxLength, foreground, background, '!', 'z');
    if (!allowed.empty() && !answer.empty() && allowed.find(answer) == std::string::npos) {
      answer.clear();
      continue;
    }
    break;
  }
  RestoreScreen(console, save);
  return answer;
}

std::string AskQuery(Console& console, const std::string& prompt, int maxLength,
                     const std::string& allowed, const std::string& title, int displayType) {
  std::string answer;
  return AskQuery(console, prompt, answer, maxLength, allowed, title, displayType);
}

Answer AskYesNo(Console& console, const std::string& prompt, const std::string& title,
                int displayType) {
  const std::string answer = AskQuery(console, prompt, 1, "YNyn", title, displayType);
  if (answer.empty()) return Answer::kCancelled;
  return answer == "Y" || answer == "y" ? Answer::kYes : Answer::kNo;
}

}  // namespace mkt
