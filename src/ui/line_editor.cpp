#include "ui/line_editor.h"

#include <algorithm>

#include "ui/keys.h"
#include "ui/letters.h"
#include "ui/screen.h"

namespace mkt {
namespace {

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
  auto compare = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  return !key.empty() && !compare(key, std::string(1, lowest)) &&
         !compare(std::string(1, highest), key);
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

void EditField(Console& console, const Field& field, std::string& text, ColorPair& colors) {
  if (colors.foreground == 0 && colors.background == 0) colors = kEditedField;
  const FieldRules& rules = field.rules;
  ShowField(console, field, text, colors, true);
  const auto low = static_cast<unsigned char>(field.range.lowest);
  const auto high = static_cast<unsigned char>(field.range.highest);
  for (;;) {
    const auto code = static_cast<unsigned char>(console.WaitKey()[0]);
    if (code == key::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        ShowField(console, field, text, colors, true);
      }
    } else if (code == key::kEnter || (code == key::kTab && rules.tabEnds)) {
      CloseField(console, field.column, field.row, text);
      return;
    } else if (code == key::kEsc) {
      text.clear();
      console.MoveCursor(field.row, field.column, 0);
      return;
    } else if (code == 0) {
      // The scan code of an arrow or function key, or of a character the
      // code page has no byte for: that one is refused aloud.
      if (console.WaitKey()[0] == scan::kUnmappableCharacter) key::BeepUnused(console);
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

bool StartFieldEdit(Console& console, const ColorScheme& colors, const Field& field,
                    std::string& text, const std::string& typedKey) {
  if (IsUnmappable(typedKey)) key::BeepUnused(console);
  ColorPair fieldColors = colors.field;
  const FieldRules& rules = field.rules;
  const bool keyFits = typedKey.size() == 1 &&
                       (InRange(typedKey, field.range.lowest, field.range.highest) ||
                        RulesTake(static_cast<unsigned char>(typedKey[0]), rules, {})) &&
                       !Refused(static_cast<unsigned char>(typedKey[0]), rules);
  if (!text.empty()) {
    std::string answer =
        AskQuery(console, colors, {"Field Not Empty, OK to Change? (y/n) ", 1, "YNyn", "Query"});
    if (answer != "Y" && answer != "y") return false;
    text = keyFits ? typedKey : std::string{};
  } else {
    text = (keyFits || typedKey == "I") ? typedKey : std::string{};
  }
  EditField(console, field, text, fieldColors);
  return true;
}

std::string AskQuery(Console& console, const ColorScheme& colors, const Query& query,
                     std::string& answer) {
  ColorPair queryColors = colors.query;
  const std::string& prompt = query.prompt;
  const int width = static_cast<int>(prompt.size()) + query.maxLength + 6;
  ScreenSave save;
  SaveScreen(console, save);
  DrawWindow(console, {10, 20, 6, width}, {queryColors, kFrameDouble, kShadowSampledRight},
             query.title);
  console.Beep(1000, 1);
  console.SetColors(queryColors.foreground, queryColors.background);
  WriteAt(console, 12, 23, prompt, queryColors);
  WriteAt(console, 14, 23, "Esc - Cancel", queryColors);
  const Field field{.column = 23 + static_cast<int>(prompt.size()),
                    .row = 12,
                    .maxLength = query.maxLength,
                    .range = {'!', 'z'}};
  answer.erase(0, std::min(answer.size(), answer.find_first_not_of(' ')));
  for (;;) {
    EditField(console, field, answer, queryColors);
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

std::string AskQuery(Console& console, const std::string& prompt, std::string& answer,
                     int maxLength, const std::string& allowed, const std::string& title,
                     int displayType) {
  return AskQuery(console, ColorSchemeFor(displayType), {prompt, maxLength, allowed, title},
                  answer);
}

std::string AskQuery(Console& console, const std::string& prompt, int maxLength,
                     const std::string& allowed, const std::string& title, int displayType) {
  return AskQuery(console, ColorSchemeFor(displayType), {prompt, maxLength, allowed, title});
}

}  // namespace mkt
