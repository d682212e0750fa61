#pragma once
// The one line editor and the two dialogs built on it.

#include <string>

#include "platform/console.h"

namespace mkt {

// Edits text in a field of maxLength cells at (row, column) until Enter or Esc;
// Esc empties the text. Foreground and background 0 and 0 become 4 on 7.
// Characters in refused are never taken, even inside the range.
void EditField(Console& console, int column, int row, std::string& text, int maxLength,
               int& foreground, int& background, char lowest, char highest,
               const std::string& refused = {});

// Begins editing a screen field with the key that was typed; a field that is
// not empty is only replaced after "Field Not Empty, OK to Change? (y/n) ".
void StartFieldEdit(Console& console, int column, int row, std::string& text,
                    const std::string& typedKey, int maxLength, int numeric, int displayType,
                    const std::string& refused = {});

// Texts stored in the class files cannot hold a double quote.
inline const std::string kRefusedInFileTexts = "\"";

// The question dialog. Returns the answer (also left in answer); empty for Esc.
std::string AskQuery(Console& console, const std::string& prompt, std::string& answer,
                     int maxLength, const std::string& allowed, const std::string& title,
                     int displayType);
// The same with an empty default answer.
std::string AskQuery(Console& console, const std::string& prompt, int maxLength,
                     const std::string& allowed, const std::string& title, int displayType);

}  // namespace mkt
