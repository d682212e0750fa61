#include <cstdio>
#include <exception>

#include "app/main_loop.h"
#include "app/start_up.h"
#include "model/program.h"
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
