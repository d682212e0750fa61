#pragma once
// Text from a file, the command line or the environment, made safe to show
// in a message: a control character would otherwise reach the terminal and
// act there (an escape sequence that sets the title, the clipboard, or
// moves the cursor).

#include <string>
#include <string_view>

namespace mkt {

// The text with every C0 byte, DEL and raw C1 byte written as "\x1b", and
// every UTF-8-encoded C1 control written as "\u009b"; a NUL does not end it.
// Every other byte stays as it is.
std::string VisibleText(std::string_view text);
// The same for code page 437 text on the program's screen, where the bytes
// from 0x80 up are letters: only C0 bytes and DEL are escaped.
std::string VisibleCodePageText(std::string_view text);

}  // namespace mkt
