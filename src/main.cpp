#include <cstdio>
#include <exception>

#include "core/main_loop.h"
#include "core/program.h"
#include "platform/terminal_console.h"

namespace {

// Until the start-up sequence is in place: an empty class in the colours the
// terminal can show.
void StartPlain(mkt::Program& program) {
  if (program.console.HasColors()) {
    program.settings.displayType = mkt::kColor;
    program.settings.colors = {{7, 1}, {0, 3}, {15, 4}, {15, 1}};
  }
  const mkt::ColorPair& normal = program.settings.colors.normal;
  program.console.SetColors(normal.foreground, normal.background);
  program.console.ClearScreen();
}

}  // namespace

int main() {
  try {
    mkt::TerminalConsole console;
    mkt::Program program(console);
    StartPlain(program);
    mkt::MainLoop(program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marktally: %s\n", e.what());
    return 1;
  }
  return 0;
}
