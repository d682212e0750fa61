#include "platform/console.h"

#include <chrono>

namespace mkt {

void Console::SetColors(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

std::uint8_t Console::CurrentAttr() const {
  return static_cast<std::uint8_t>(((background_ & 0x7) << 4) | (foreground_ & 0xF));
}

void Console::MoveCursor(int row, int column, int visible) {
  cursorRow_ = row;
  cursorColumn_ = column;
  if (visible >= 0) cursorVisible_ = visible != 0;
}

void Console::PrintText(const std::string& text) {
  int cell = ScreenBuffer::Index(cursorRow_, cursorColumn_);
  for (char ch : text) {
    if (cell >= 0 && cell < kScreenCells) {
      screen_.Set(cell, static_cast<std::uint8_t>(ch), CurrentAttr());
    }
    ++cell;
  }
  if (cell > kScreenCells) cell = kScreenCells;
  if (cell < 0) cell = 0;
  cursorRow_ = cell / kScreenColumns + 1;
  cursorColumn_ = cell % kScreenColumns + 1;
  if (cursorRow_ > kScreenRows) {
    cursorRow_ = kScreenRows;
    cursorColumn_ = kScreenColumns;
  }
}

int Console::CellChar(int row, int column) const {
  return screen_.Char(ScreenBuffer::Index(row, column));
}

int Console::CellAttr(int row, int column) const {
  return screen_.Attr(ScreenBuffer::Index(row, column));
}

void Console::ClearScreen() {
  for (int cell = 0; cell < (kScreenRows - 1) * kScreenColumns; ++cell) {
    screen_.Set(cell, ' ', CurrentAttr());
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

std::optional<std::string> Console::TakeKey(int timeoutMs) {
  std::optional<std::string> key;
  if (!queued_.empty()) {
    key = std::move(queued_.front());
    queued_.pop_front();
  } else {
    key = ReadKeyAfterHook(timeoutMs);
  }
  // An unmappable letter goes out as its key; the letter stays here.
  if (key && key->size() >= 2 && (*key)[0] == '\0' && (*key)[1] == scan::kUnmappableCharacter) {
    unmappableLetter_ = 0;
    for (std::size_t i = 2; i < key->size(); ++i) {
      unmappableLetter_ = (unmappableLetter_ << 8) | static_cast<unsigned char>((*key)[i]);
    }
    key->resize(2);
  }
  return key;
}

std::string Console::WaitKey() {
  if (partial_.empty()) {
    std::optional<std::string> key = TakeKey(-1);
    while (!key || key->empty()) key = TakeKey(-1);
    partial_ = *key;
  }
  std::string one(1, partial_.front());
  partial_.erase(0, 1);
  return one;
}

std::string Console::PollKey() {
  if (!partial_.empty()) {
    // A key whose first character was taken by WaitKey hands out the rest.
    std::string rest = partial_;
    partial_.clear();
    return rest;
  }
  std::optional<std::string> key = TakeKey(0);
  return key ? *key : std::string{};
}

void Console::IdleWait() {
  if (!partial_.empty() || !queued_.empty()) return;
  std::optional<std::string> key = ReadKeyAfterHook(-1);
  if (key) queued_.push_back(*key);
}

bool Console::WaitForKey(int milliseconds) {
  if (!partial_.empty() || !queued_.empty()) return true;
  std::optional<std::string> key = ReadKeyAfterHook(milliseconds);
  if (key) queued_.push_back(*key);
  return key.has_value();
}

std::optional<std::string> Console::ReadKeyAfterHook(int timeoutMs) {
  if (timeoutMs == 0 || !beforeWait_) return ReadKey(timeoutMs);
  if (std::optional<std::string> key = ReadTypedAhead()) return key;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (bool again = false;; again = true) {
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 1;
    }
    const int hookWait = beforeWait_(again);
    const bool hookFirst = hookWait >= 0 && (wait < 0 || hookWait < wait);
    if (hookFirst) wait = hookWait > 0 ? hookWait : 1;
    std::optional<std::string> key = ReadKey(wait);
    if (key || !hookFirst) return key;
  }
}

}  // namespace mkt
