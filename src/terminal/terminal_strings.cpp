#include "terminal/terminal_strings.h"

#include <cstring>

#include "platform/screen_buffer.h"

namespace mkt {
namespace {

// A sequence "ESC [ parameters m": two of them go out as one.
bool IsSgr(const std::string& text) {
  return text.size() > 3 && text.compare(0, 2, "\x1b[") == 0 && text.back() == 'm' &&
         text.find_first_not_of("0123456789;", 2) == text.size() - 1;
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
    const std::string& first = setaf(foreground);
    const std::string& second = setab(background);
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

}  // namespace mkt
