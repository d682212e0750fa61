/*
 * Checks how curses input turns into the key strings of a PC keyboard. DecodeTerminalKey takes a
 * value and a flag telling key codes from characters, and gives an extended key, a single byte or
 * nothing. ExtraKeySequences pairs escape sequences with curses key codes, and the second test
 * ties the two together by decoding each of those codes.
 */
#include "platform/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/console.h"

namespace mkt {
namespace {

// The flag is needed because curses key codes share their number range with Unicode characters
// beyond Latin-1. An empty expected value means the input yields no key.
struct KeyCase {
  bool isKeyCode;
  int value;
  std::optional<std::string> expected;
};

// Several inputs fold into one key: carriage return, line feed and KEY_ENTER all give "\r", while
// 8, 127 and KEY_BACKSPACE give "\b".
TEST(TerminalKeysTest, TerminalInputBecomesThePcKey) {
  const KeyCase cases[] = {
      {true, KEY_UP, ExtendedKey(scan::kUp)},
      {true, KEY_DOWN, ExtendedKey(scan::kDown)},
      {true, KEY_LEFT, ExtendedKey(scan::kLeft)},
      {true, KEY_RIGHT, ExtendedKey(scan::kRight)},
      {true, KEY_HOME, ExtendedKey(scan::kHome)},
      {true, KEY_END, ExtendedKey(scan::kEnd)},
      {true, KEY_FIND, ExtendedKey(scan::kHome)},   // ESC [1~ on vt220-like terminals
      {true, KEY_SELECT, ExtendedKey(scan::kEnd)},  // ESC [4~
      {true, KEY_PPAGE, ExtendedKey(scan::kPgUp)},
      {true, KEY_NPAGE, ExtendedKey(scan::kPgDn)},
      {true, KEY_IC, ExtendedKey(scan::kIns)},
      {true, KEY_DC, ExtendedKey(scan::kDel)},
      {true, KEY_F(1), ExtendedKey(scan::kF1)},
      {true, KEY_F(5), ExtendedKey(scan::kF5)},
      {true, KEY_F(10), ExtendedKey(scan::kF10)},
      {true, KEY_F(11), std::nullopt},
      {true, KEY_ENTER, "\r"},
      {true, KEY_BACKSPACE, "\b"},
      {true, KEY_MOUSE, std::nullopt},
      {false, '\r', "\r"},
      {false, '\n', "\r"},
      {false, 127, "\b"},
      {false, 8, "\b"},
      {false, '\t', "\t"},
      {false, 27, "\x1b"},
      {false, 3, "\x03"},  // Ctrl-C is a character, not an interrupt
      {false, 'a', "a"},
      {false, 0, std::nullopt},       // would read as the start of an extended key
      {false, 0xE9, "\x82"},          // é
      {false, 0x2554, "\xC9"},        // ╔
      {false, 0x20AC, std::nullopt},  // € has no code page 437 byte
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeTerminalKey(c.isKeyCode, c.value), c.expected)
        << (c.isKeyCode ? "key code " : "character ") << c.value;
  }
}

TEST(TerminalKeysTest, ExtraSequencesAreEscapeSequencesOfKnownKeysOnce) {
  std::set<std::string> seen;
  for (const KeySequence& extra : ExtraKeySequences()) {
    const std::string sequence = extra.sequence;
    EXPECT_EQ(sequence.front(), '\x1b') << sequence.substr(1);
    // A sequence listed twice could name two different keys, so a second insertion fails the test.
    // The message leaves out the escape byte, which a terminal would otherwise act on.
    EXPECT_TRUE(seen.insert(sequence).second) << "twice: " << sequence.substr(1);
    EXPECT_TRUE(DecodeTerminalKey(true, extra.keyCode).has_value()) << sequence.substr(1);
  }
  // The checks in the loop hold for an empty list as well; these two lookups make sure the list
  // has the entries that matter.
  EXPECT_EQ(seen.count("\x1b[1~"), 1u);
  EXPECT_EQ(seen.count("\x1bOF"), 1u);
}

}  // namespace
}  // namespace mkt
