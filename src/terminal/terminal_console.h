#pragma once
// The console on a real terminal. The terminal description (terminfo)
// supplies the capability strings; the screen is drawn, and the keys are
// read and decoded, here. The terminal is given back as it was found on
// every way out: normal end, a signal that ends the program, or an uncaught
// exception.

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
  std::optional<Key> ReadKey(int timeoutMs) override;

 private:
  struct Terminal;  // the terminal side, kept out of this header
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace mkt
