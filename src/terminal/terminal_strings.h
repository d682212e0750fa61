#pragma once
// The terminal's parameterized strings as the screen writer sends them, each
// value formatted once, and the comparison of rows with what the terminal
// shows of them: the cells that differ, and the rows that moved by one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/screen_buffer.h"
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

// Whether row (0-based) is one of rows.
inline bool RowIn(RowSet rows, int row) {
  return row >= 0 && row < kScreenRows && ((rows >> row) & 1) != 0;
}

// Rows a scroll may move. The last one never does: on a terminal whose
// lower right cell cannot be written that cell could not be drawn again.
inline constexpr int kScrollRows = kScreenRows - 1;
// Rows that must show what the terminal shows a row higher or lower before
// a scroll is worth its bytes.
inline constexpr int kShortestScroll = 3;

// Rows [top, bottom] move by one: up (row r then shows what row r + 1
// showed, and the bottom row comes in blank) or down (the top one comes in).
struct RowShift {
  int top = 0;
  int bottom = -1;
  bool up = true;
  int Rows() const { return bottom - top + 1; }
  int Incoming() const { return up ? bottom : top; }
};

// The scroll that brings the terminal (showing `shown`) nearest the new
// screen, over the rows that changed, if one is worth it: the longest run of rows that moved, with
// the rows beside it that nearly did (the cursor's old cell shows in them) and the row that comes
// in.
std::optional<RowShift> FindRowShift(const ScreenBuffer& screen, const ScreenSave& shown,
                                     RowSet rows);

}  // namespace mkt
