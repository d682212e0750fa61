#pragma once
// A Program on a headless console, with the program's colour scheme chosen
// directly so screen tests need no settings file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "platform/headless_console.h"

namespace mkt::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void UseColor() {
    program.settings.displayType = kColor;
    program.screen.colors = ColorSchemeFor(kColor);
    console.SetColors(7, 1);
  }
  void UseMonochrome() {
    program.settings.displayType = kMonochrome;
    program.screen.colors = ColorSchemeFor(kMonochrome);
    console.SetColors(7, 0);
  }
  // Runs the main loop until the key script runs out, starting in the normal
  // colours as the program does after start-up.
  void RunMainLoop() {
    const ColorPair& normal = program.screen.colors.normal;
    console.SetColors(normal.foreground, normal.background);
    EXPECT_THROW(MainLoop(program), ScriptExhausted);
  }
  void Press(mkt::Key key) { console.Press(key); }
  void Type(const std::string& text) { console.Type(text); }
  // Each entry is a text to type or one key.
  void PressAll(const std::vector<Keystrokes>& script) { console.PressAll(script); }

  std::string Text(int row, int first, int last) const { return console.Text(row, first, last); }
  int Attr(int row, int column) const { return console.CellAttr(row, column); }

  HeadlessConsole console;
  Program program{console};
};

}  // namespace mkt::testing
