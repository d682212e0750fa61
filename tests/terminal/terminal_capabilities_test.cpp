#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <string>

// Last: the description's header names its capabilities as macros.
#include <curses.h>
#include <term.h>

namespace mkt {
namespace {

// The strings the program fills in itself come out as the terminal library
// makes them, for every value the screen writer asks of them.
TEST(TerminalCapabilitiesTest, ParametersFilledInAsTheTerminalLibraryDoes) {
  for (const char* type : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
    ASSERT_TRUE(LoadTerminalDescription(type)) << type;
    for (const char* name : {"cup", "hpa", "vpa", "ech", "csr", "setaf", "setab", "setf", "setb"}) {
      const std::string capability = TerminalString(name);
      if (capability.empty()) continue;
      for (int first = 0; first < 81; ++first) {
        for (int second = 0; second < 81; second += 7) {
          const char* expected = tiparm(capability.c_str(), first, second);
          ASSERT_EQ(WithParameters(capability, first, second), expected != nullptr ? expected : "")
              << type << " " << name << " " << first << " " << second;
        }
      }
    }
    UnloadTerminalDescription();
  }
  // Words of the parameter language beyond the plain ones.
  ASSERT_TRUE(LoadTerminalDescription("xterm-256color"));
  for (const char* capability :
       {"\x1b[%p1%{1}%+%dX", "\x1b[%p1%c", "%?%p1%{8}%<%t3%p1%d%e9%p1%d%;"}) {
    for (int value : {0, 7, 12}) {
      EXPECT_EQ(WithParameters(capability, value), tiparm(capability, value)) << capability;
    }
  }
  UnloadTerminalDescription();
}

// A table gives every value as the terminal library makes it, the first time
// (made) and after (looked up), inside the table and beyond it.
TEST(TerminalCapabilitiesTest, TableGivesEachValueAsTheTerminalLibraryMakesIt) {
  for (const char* type : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
    ASSERT_TRUE(LoadTerminalDescription(type)) << type;
    for (const char* name : {"cup", "hpa", "csr", "setaf", "setab", "setf"}) {
      const std::string capability = TerminalString(name);
      CapabilityTable table(capability, 25, 80);
      for (int pass = 0; pass < 2; ++pass) {
        for (int first = -1; first <= 25; ++first) {
          for (int second = -1; second <= 80; second += 9) {
            const char* made = capability.empty() ? "" : tiparm(capability.c_str(), first, second);
            ASSERT_EQ(table(first, second), made != nullptr ? made : "")
                << type << " " << name << " " << first << " " << second << " pass " << pass;
          }
        }
      }
    }
    UnloadTerminalDescription();
  }
}

}  // namespace
}  // namespace mkt
