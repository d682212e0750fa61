#pragma once
// The one line editor and the two dialogs built on it.

#include <string>

#include "platform/console.h"
#include "ui/color_scheme.h"

namespace mkt {

// What a field takes besides the characters of its range.
struct FieldRules {
  std::string refused;        // never taken, even inside the range
  bool letters = false;       // the code page 437 letters above 127 (accented names)
  bool decimalPoint = false;  // one "." (a grade with a fraction)
  bool tabEnds = false;       // Tab closes the field as Enter does
  bool wholeNumber = false;   // a "." is refused aloud, and the digits after it with it
  bool excusedMark = false;   // "X" or "x", the mark of an excused grade
};

// Names and descriptions: the class files cannot hold a double quote.
inline const FieldRules kTextRules{.refused = "\"", .letters = true, .decimalPoint = false};
// The last name closes on Tab too, so Last<Tab>First lines paste row by row.
inline const FieldRules kLastNameRules{
    .refused = "\"", .letters = true, .decimalPoint = false, .tabEnds = true};
inline const FieldRules kGradeRules{
    .refused = {}, .letters = false, .decimalPoint = true, .excusedMark = true};
// A count such as the points possible: 12.5 is refused as 12, never read as 125.
inline const FieldRules kWholeNumberRules{.refused = {}, .letters = false, .wholeNumber = true};

// The characters a field takes before its rules: a range by character code.
struct FieldRange {
  char lowest = ' ';
  char highest = 'z';
};
inline constexpr FieldRange kTextRange{' ', 'z'};
inline constexpr FieldRange kDigitRange{'0', '9'};

// Where a field sits, how many cells it holds and what it takes.
struct Field {
  int column = 1;
  int row = 1;
  int maxLength = 0;
  FieldRange range = kTextRange;
  FieldRules rules = {};
};

// Edits text in the field until Enter or Esc; Esc empties the text. Colours 0
// on 0 become kEditedField (left in colors). A character code page 437 cannot
// hold is refused with a beep, and the status line names it (by its code
// point) until the next key.
void EditField(Console& console, const Field& field, std::string& text, ColorPair& colors);

// Begins editing a screen field, in the scheme's field colours, with the key
// that was typed; a field that is not empty is only replaced after "Field Not
// Empty, OK to Change? (y/n) ". False when that question was declined: the
// text is left as it was.
bool StartFieldEdit(Console& console, const ColorScheme& colors, const Field& field,
                    std::string& text, Key typedKey);

// Keys that open a field on a screen that is not editing one: Enter, a
// character of code 32 or above, or a character code page 437 cannot hold.
bool OpensField(Key key);

// A question: its prompt, the answer's length, the answers it takes (any
// when empty), the window's title and a line under the prompt (none when
// empty).
struct Query {
  std::string prompt;
  int maxLength = 1;
  std::string allowed;
  std::string title;
  std::string note{};
};

// The question dialog, in the scheme's query colours. Returns the answer
// (also left in answer); empty for Esc.
std::string AskQuery(Console& console, const ColorScheme& colors, const Query& query,
                     std::string& answer);
// The same with an empty default answer.
std::string AskQuery(Console& console, const ColorScheme& colors, const Query& query);

enum class Answer { kYes, kNo, kCancelled };
// A question dialog that takes only y or n, in either case; Esc cancels.
Answer AskYesNo(Console& console, const ColorScheme& colors, const std::string& prompt,
                const std::string& title, const std::string& note = {});

}  // namespace mkt
