#include "platform/headless_console.h"

#include "platform/cp437.h"

namespace mkt {

void HeadlessConsole::Type(const std::string& text) {
  for (char ch : text) keys_.emplace_back(1, ch);
}

void HeadlessConsole::Press(const std::string& key) { keys_.push_back(key); }

std::string HeadlessConsole::RowBytes(int row) const {
  std::string bytes;
  for (int column = 1; column <= kScreenColumns; ++column) {
    bytes += static_cast<char>(CellChar(row, column));
  }
  return bytes;
}

std::string HeadlessConsole::Row(int row) const { return Cp437ToUtf8(RowBytes(row)); }

std::string HeadlessConsole::Text(int row, int first, int last) const {
  return Cp437ToUtf8(RowBytes(row).substr(first - 1, last - first + 1));
}

std::optional<std::string> HeadlessConsole::ReadKey(int timeoutMs) {
  if (timeoutMs != 0) {
    Flush();
    if (onWait_) onWait_(*this);
  }
  if (keys_.empty()) {
    if (timeoutMs < 0) throw ScriptExhausted();
    return std::nullopt;  // a timed wait passes at once
  }
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace mkt
