/*
 * Puts text into the screen's cells and turns the backend's key source into polls and waits. Keys
 * reach the program through TakeKey, which hands out a queued key before it asks the backend.
 * IdleWait and WaitForKey fill that one-key queue; WaitKey and PollKey empty it.
 */
#include "platform/console.h"

#include <chrono>

namespace mkt {

void Console::SetColors(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

std::uint8_t Console::CurrentAttr() const {
  // The background keeps three bits, so bit 7 stays clear: foreground 15 on background 9 gives
  // 0x1F.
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
  // A text that ends in the last cell or beyond would put the cursor one row below the screen; it
  // rests on the last cell instead.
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

std::optional<Key> Console::TakeKey(int timeoutMs) {
  if (!queued_) return ReadKeyAfterHook(timeoutMs);
  const Key key = *queued_;
  queued_.reset();
  return key;
}

Key Console::WaitKey() {
  // Even a wait without limit may return without a key, as for a repaint.
  std::optional<Key> key = TakeKey(-1);
  while (!key) key = TakeKey(-1);
  return *key;
}

std::optional<Key> Console::PollKey() {
  return TakeKey(0);
}

void Console::IdleWait() {
  // Another read would overwrite the queued key and lose it.
  if (queued_) return;
  queued_ = ReadKeyAfterHook(-1);
}

bool Console::WaitForKey(int milliseconds) {
  if (queued_) return true;
  queued_ = ReadKeyAfterHook(milliseconds);
  return queued_.has_value();
}

std::optional<Key> Console::ReadKeyAfterHook(int timeoutMs) {
  if (timeoutMs == 0) return ReadKey(0);
  // A key typed ahead is taken before anything is sent, with a before-wait
  // function or without: a burst is drawn once, at its end.
  if (std::optional<Key> key = ReadTypedAhead()) return key;
  if (!beforeWait_) return ReadKey(timeoutMs);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (bool again = false;; again = true) {
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      // Never 0, which would make ReadKey a poll that skips the flush.
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 1;
    }
    const int hookWait = beforeWait_(again);
    const bool hookFirst = hookWait >= 0 && (wait < 0 || hookWait < wait);
    // With 500 ms to wait and a hook asking for 200, the reads last about 200, 200 and 100 ms; the
    // last one ends the wait.
    if (hookFirst) wait = hookWait > 0 ? hookWait : 1;
    std::optional<Key> key = ReadKey(wait);
    if (key || !hookFirst) return key;
  }
}

}  // namespace mkt
