#include <cstdio>
#include <exception>

#include "core/main_loop.h"
#include "core/program.h"
#include "core/start_up.h"
#include "platform/terminal_console.h"

int main() {
  try {
    mkt::TerminalConsole console;
    mkt::Program program(console);
    mkt::StartUp(program);
    mkt::MainLoop(program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marktally: %s\n", e.what());
    return 1;
  }
  return 0;
}
