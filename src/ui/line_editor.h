#pragma once
// The one line editor and the two dialogs built on it.

#include <string>

#include "platform/console.h"

namespace mkt {

// What a field takes besides the characters of its range.
struct FieldRules {
  std::string refused;        // never taken, even inside the range
  bool letters = false;       // the code page 437 letters above 127 (accented names)
  bool decimalPoint = false;  // one "." (a grade with a fraction)
  bool tabEnds = false;       // Tab closes the field as Enter does
};

// Names and descriptions: the class files cannot hold a double quote.
inline const FieldRules kTextRules{.refused = "\"", .letters = true, .decimalPoint = false};
// The last name closes on Tab too, so Last<Tab>First lines paste row by row.
inline const FieldRules kLastNameRules{
    .refused = "\"", .letters = true, .decimalPoint = false, .tabEnds = true};
inline const FieldRules kGradeRules{.refused = {}, .letters = false, .decimalPoint = true};

// Edits text in a field of maxLength cells at (row, column) until Enter or Esc;
// Esc empties the text. Foreground and background 0 and 0 become 4 on 7.
// A character code page 437 cannot hold is refused with a beep.
void EditField(Console& console, int column, int row, std::string& text, int maxLength,
               int& foreground, int& background, char lowest, char highest,
               const FieldRules& rules = {});

// Begins editing a screen field with the key that was typed; a field that is
// not empty is only replaced after "Field Not Empty, OK to Change? (y/n) ".
// False when that question was declined: the text is left as it was.
bool StartFieldEdit(Console& console, int column, int row, std::string& text,
                    const std::string& typedKey, int maxLength, int numeric, int displayType,
                    const FieldRules& rules = {});

// Keys that open a field on a screen that is not editing one: Enter, a
// character of code 32 or above, or a character code page 437 cannot hold.
bool OpensField(const std::string& key);

// The question dialog. Returns the answer (also left in answer); empty for Esc.
std::string AskQuery(Console& console, const std::string& prompt, std::string& answer,
                     int maxLength, const std::string& allowed, const std::string& title,
                     int displayType);
// The same with an empty default answer.
std::string AskQuery(Console& console, const std::string& prompt, int maxLength,
                     const std::string& allowed, const std::string& title, int displayType);

enum class Answer { kYes, kNo, kCancelled };
// A question dialog that takes only y or n, in either case; Esc cancels.
Answer AskYesNo(Console& console, const std::string& prompt, const std::string& title,
                int displayType);

}  // namespace mkt
