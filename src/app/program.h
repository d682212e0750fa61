#pragma once
// The full-screen program put together: the open class, the main view, the
// screen context and the machine settings. Only app/ sees it whole; every
// feature below takes the parts it uses.

#include "config/settings.h"
#include "filing/open_class.h"
#include "platform/console.h"
#include "ui/main_view.h"
#include "ui/screen_context.h"

namespace mkt {

struct Program {
  explicit Program(Console& console) : screen(console) {}
  // The console must not call into a program that is gone (filing/class_recovery.h).
  ~Program() { screen.console.SetBeforeWait({}); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ScreenContext screen;
  Settings settings;
  OpenClass openClass;
  MainView view;

  bool quitRequested = false;  // set when the program is to end; the main loop returns
};

}  // namespace mkt
