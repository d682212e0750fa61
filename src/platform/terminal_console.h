#pragma once
// The console on a real terminal (ncursesw). It shows the screen buffer with
// code page 437 glyphs and PC colours, turns terminal keys into PC keys, and
// gives the terminal back as it found it on every way out: normal end,
// SIGTERM, SIGHUP, SIGINT, a crash signal or an uncaught exception.

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"

namespace mkt {

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on standard input and output. Throws
  // std::runtime_error when there is no usable terminal, or when another
  // TerminalConsole is alive (there is one terminal).
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Beep(int hertz, double ticks) override;
  std::string Today() override;
  bool HasColors() const override;
  void Flush() override;

 protected:
  std::optional<std::string> ReadKey(int timeoutMs) override;

 private:
  struct Terminal;  // the curses side, kept out of this header
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace mkt
