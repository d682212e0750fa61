#pragma once
// What every screen of the program draws with: the console, the colour
// scheme in use and what the error trap keeps between failures.

#include "platform/console.h"
#include "ui/color_scheme.h"

namespace mkt {

// What the error trap keeps between failures (trap/error_trap.h).
struct ErrorTrapState {
  int actionDepth = 0;       // open ErrorTrapAction scopes
  int lastReportedCode = 0;  // failure last shown in the running action, 0 for none
};

struct ScreenContext {
  explicit ScreenContext(Console& consoleToUse) : console(consoleToUse) {}
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  Console& console;
  ColorScheme colors;  // the scheme of the display type (app/start_up.h)
  ErrorTrapState errorTrap;
};

}  // namespace mkt
