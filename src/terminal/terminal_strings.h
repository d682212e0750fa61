#pragma once
// The terminal's parameterized strings as the screen writer sends them, each
// value formatted once, and the comparison of a row with what the terminal
// shows of it.

#include <array>
#include <cstdint>
#include <string>

#include "terminal/terminal_capabilities.h"

namespace mkt {

// The parameterized strings the writer sends, each value formatted once.
struct TerminalStrings {
  explicit TerminalStrings(const TerminalCapabilities& caps);
  // Foreground and background set together, in one sequence where both are
  // ANSI ones.
  const std::string& Colors(int foreground, int background);

  CapabilityTable cup, hpa, vpa, ech, setaf, setab, csr;

 private:
  std::array<std::string, 16 * 8> colors_{};  // empty: not made yet
};

// The first cell of a row (its bytes, character and attribute a cell) that
// differs between two copies of it, or kScreenColumns.
int FirstDifferingCell(const std::uint8_t* now, const std::uint8_t* before);
// One past the last cell of a row that differs, or 0.
int EndOfDifferingCells(const std::uint8_t* now, const std::uint8_t* before);

}  // namespace mkt
