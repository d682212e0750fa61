#include "codepage/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

using namespace std::string_literals;

// Control characters in every form a terminal acts on come out as escapes;
// letters, raw or UTF-8, stay as they are.
TEST(VisibleText, ControlsShownAsEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"\033]0;PWNED\007", "\\x1b]0;PWNED\\x07"},
      {"\033]52;c;ZWNobw==\007,Bob", "\\x1b]52;c;ZWNobw==\\x07,Bob"},
      {"a\0b"s, "a\\x00b"},
      {"tab\there\r\n\x7F", "tab\\x09here\\x0d\\x0a\\x7f"},
      {"\xC2\x9B"
       "31m",
       "\\u009b31m"},  // C1 as UTF-8
      {"\x9B"
       "31m",
       "\\x9b31m"},                              // C1 as a raw byte
      {"\xC2\x80\xC2\x9F", "\\u0080\\u009f"},    // both ends of C1
      {"\xC3\x9B\xC2\xA0", "\xC3\x9B\xC2\xA0"},  // a letter holding 9B, and NBSP
      {"\xE2\x94\x80 \xFF", "\xE2\x94\x80 \xFF"},
      {"MATH/ALG1.GP1", "MATH/ALG1.GP1"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
  // Shown once, a text has nothing left to escape.
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.shown), c.shown);
}

// On the program's own screen the bytes from 0x80 up are code page 437 letters.
TEST(VisibleCodePageText, OnlyC0AndDel) {
  EXPECT_EQ(VisibleCodePageText("\x81"
                                "ber\033[2J\x7F\x9B"),
            "\x81"
            "ber\\x1b[2J\\x7f\x9B");
}

}  // namespace
}  // namespace mkt
