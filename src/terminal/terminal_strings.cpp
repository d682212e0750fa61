#include "terminal/terminal_strings.h"

#include <cstring>

#include "platform/screen_buffer.h"

namespace mkt {
namespace {

// A sequence "ESC [ parameters m": two of them go out as one.
bool IsSgr(std::string_view text) {
  return text.size() > 3 && text.compare(0, 2, "\x1b[") == 0 && text.back() == 'm' &&
         text.find_first_not_of("0123456789;", 2) == text.size() - 1;
}

// Whether the changed row `row` shows what the terminal shows one row below
// (up) or above it: all of it, or (nearly) at least half its cells.
bool RowFollows(const ScreenBuffer& screen, const ScreenSave& shown, RowSet rows, int row, bool up,
                bool nearly) {
  const int from = up ? row + 1 : row - 1;
  if (!RowIn(rows, row) || row >= kScrollRows || from < 0 || from >= kScrollRows) return false;
  const std::uint8_t* now = screen.RowBytes(row);
  const std::uint8_t* before = &shown[from * kRowBytes];
  if (!nearly) return std::memcmp(now, before, kRowBytes) == 0;
  int same = 0;
  for (int i = 0; i < kRowBytes; i += 2) {
    same += now[i] == before[i] && now[i + 1] == before[i + 1] ? 1 : 0;
  }
  return same * 2 >= kScreenColumns;
}

// The longest run of changed rows that each show exactly what the terminal
// shows a row below (up) or above them.
RowShift LongestShift(const ScreenBuffer& screen, const ScreenSave& shown, RowSet rows, bool up) {
  RowShift best;
  best.up = up;
  int start = -1;
  for (int row = 0; row <= kScrollRows; ++row) {
    const bool follows = RowFollows(screen, shown, rows, row, up, false);
    if (follows && start < 0) start = row;
    if (!follows && start >= 0) {
      if (row - start > best.Rows()) best = {start, row - 1, up};
      start = -1;
    }
  }
  return best;
}

}  // namespace

TerminalStrings::TerminalStrings(const TerminalCapabilities& caps)
    : cup(caps.cup, kScreenRows, kScreenColumns),
      hpa(caps.hpa, kScreenColumns),
      vpa(caps.vpa, kScreenRows),
      ech(caps.ech, kScreenColumns + 1),
      setaf(caps.setaf, 16),
      setab(caps.setab, 8),
      csr(caps.csr, kScreenRows, kScreenRows) {}

const std::string& TerminalStrings::Colors(int foreground, int background) {
  std::string& both = colors_[static_cast<std::size_t>(foreground) * 8 + background];
  if (both.empty()) {
    const std::string first(setaf(foreground));
    const std::string second(setab(background));
    both = IsSgr(first) && IsSgr(second)
               ? first.substr(0, first.size() - 1) + ';' + second.substr(2)
               : first + second;
  }
  return both;
}

// Eight bytes at a time, as most of a row is the same.
int FirstDifferingCell(const std::uint8_t* now, const std::uint8_t* before) {
  int byte = 0;
  for (std::uint64_t a = 0, b = 0; byte < kRowBytes; byte += 8) {
    std::memcpy(&a, now + byte, 8);
    std::memcpy(&b, before + byte, 8);
    if (a != b) break;
  }
  while (byte < kRowBytes && now[byte] == before[byte]) ++byte;
  return byte / 2;
}

int EndOfDifferingCells(const std::uint8_t* now, const std::uint8_t* before) {
  int byte = kRowBytes;
  for (std::uint64_t a = 0, b = 0; byte > 0; byte -= 8) {
    std::memcpy(&a, now + byte - 8, 8);
    std::memcpy(&b, before + byte - 8, 8);
    if (a != b) break;
  }
  while (byte > 0 && now[byte - 1] == before[byte - 1]) --byte;
  return (byte + 1) / 2;
}

// The scroll that brings the terminal nearest the new screen, if one is worth
// it: the longest run of rows that moved, with the rows beside it that nearly
// did (the cursor's old cell shows in them) and the row that comes in.
std::optional<RowShift> FindRowShift(const ScreenBuffer& screen, const ScreenSave& shown,
                                     RowSet rows) {
  const RowShift up = LongestShift(screen, shown, rows, true);
  const RowShift down = LongestShift(screen, shown, rows, false);
  RowShift shift = up.Rows() >= down.Rows() ? up : down;
  if (shift.Rows() < kShortestScroll) return std::nullopt;
  while (RowFollows(screen, shown, rows, shift.top - 1, shift.up, true)) --shift.top;
  while (RowFollows(screen, shown, rows, shift.bottom + 1, shift.up, true)) ++shift.bottom;
  // The row that comes in blank: the changed one beyond the rows that
  // moved, else the last of them.
  const int beyond = shift.up ? shift.bottom + 1 : shift.top - 1;
  if (beyond >= 0 && beyond < kScrollRows && RowIn(rows, beyond)) {
    (shift.up ? shift.bottom : shift.top) = beyond;
  }
  return shift;
}

}  // namespace mkt
