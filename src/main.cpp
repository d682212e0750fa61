#include <cstdio>
#include <exception>
#include <string>

#include "platform/terminal_console.h"
#include "ui/screen.h"

namespace {

// Shown until the main screen exists: a framed window over a shaded desk.
void RunDemonstration(mkt::Console& console) {
  for (int row = 1; row <= mkt::kScreenRows; ++row) {
    mkt::PutText(console, row, 1, std::string(mkt::kScreenColumns, mkt::kShadeLight), 0x17);
  }
  mkt::DrawWindow(console, 9, 21, 7, 38, 0x70, mkt::kFrameDouble, 6, "Marktally", 0);
  mkt::PutText(console, 12, 29, "Press any key to end.", 0x70);
  console.WaitKey();
}

}  // namespace

int main() {
  try {
    mkt::TerminalConsole console;
    RunDemonstration(console);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marktally: %s\n", e.what());
    return 1;
  }
  return 0;
}
