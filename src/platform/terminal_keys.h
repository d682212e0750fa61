#pragma once
// Turns what the terminal reports for a key press into the key as the PC
// keyboard delivers it (see ExtendedKey). Kept apart from the terminal itself
// so the tables can be checked without one.

#include <optional>
#include <span>
#include <string>

namespace mkt {

// One read from the terminal: a typed character (a Unicode code point), or,
// when isKeyCode, a curses key code. Gives the PC key, or nothing for input
// that has no PC key (unknown key codes, characters outside code page 437).
std::optional<std::string> DecodeTerminalKey(bool isKeyCode, int value);

// Escape sequences that common terminals send for keys their terminal
// description may leave out, with the curses key code each one stands for.
struct KeySequence {
  const char* sequence;
  int keyCode;
};
std::span<const KeySequence> ExtraKeySequences();

}  // namespace mkt
