/*
 * Plays a script of keys and pauses to the program and gives the screen's cells back as text. The
 * queuing methods append to one deque, and ReadKey and ReadTypedAhead take from its front, so keys
 * arrive in the order they were queued.
 */
#include "platform/headless_console.h"

#include "codepage/cp437.h"

namespace mkt {

void PrintTo(const Key& key, std::ostream* out) {
  if (key.HasCharacter()) {
    *out << "Character " << static_cast<int>(static_cast<unsigned char>(key.character));
  } else {
    *out << "Scan " << static_cast<int>(key.scanCode);
  }
  if (key.letter != 0) *out << " letter " << static_cast<unsigned long>(key.letter);
}

Keystrokes::Keystrokes(const std::string& text) {
  for (char ch : text) keys.push_back(Key::Character(ch));
}

void HeadlessConsole::Type(const std::string& text) {
  for (char ch : text) Press(Key::Character(ch));
}

void HeadlessConsole::Press(Key key) {
  keys_.push_back({key});
}

void HeadlessConsole::PressAll(const std::vector<Keystrokes>& script) {
  for (const Keystrokes& step : script) {
    for (Key key : step.keys) Press(key);
  }
}

void HeadlessConsole::TypeAhead(const std::string& text) {
  for (char ch : text) PressAhead(Key::Character(ch));
}

void HeadlessConsole::PressAhead(Key key) {
  keys_.push_back({key, true});
}

void HeadlessConsole::Pause() {
  keys_.push_back({});
}

std::size_t HeadlessConsole::KeysLeft() const {
  std::size_t count = 0;
  // Pauses are entries without a key and are not counted.
  for (const ScriptEntry& entry : keys_) count += entry.key ? 1 : 0;
  return count;
}

std::string HeadlessConsole::RowBytes(int row) const {
  std::string bytes;
  for (int column = 1; column <= kScreenColumns; ++column) {
    bytes += static_cast<char>(CellChar(row, column));
  }
  return bytes;
}

std::string HeadlessConsole::Row(int row) const {
  return Cp437ToUtf8(RowBytes(row));
}

std::string HeadlessConsole::Text(int row, int first, int last) const {
  // The cut is made on the bytes, one per column, because a glyph may take several bytes in UTF-8.
  // Columns 3 to 5 are substr(2, 3).
  return Cp437ToUtf8(RowBytes(row).substr(first - 1, last - first + 1));
}

std::optional<Key> HeadlessConsole::ReadKey(int timeoutMs) {
  if (timeoutMs != 0) {
    Flush();
    // Runs before a key is taken, so the callback sees the screen as the program left it for this
    // wait.
    if (onWait_) onWait_(*this);
  }
  while (!keys_.empty() && !keys_.front().key) {
    // A poll finds nothing at a pause; a wait lasts until it is over.
    if (timeoutMs == 0) return std::nullopt;
    keys_.pop_front();
    // A timed wait uses up one pause and ends; a wait without limit drops every pause before the
    // next key.
    if (timeoutMs > 0) return std::nullopt;
  }
  if (keys_.empty()) {
    if (timeoutMs < 0) throw ScriptExhausted();
    return std::nullopt;  // a timed wait passes at once
  }
  const std::optional<Key> key = keys_.front().key;
  keys_.pop_front();
  return key;
}

std::optional<Key> HeadlessConsole::ReadTypedAhead() {
  // An ordinary key stays queued here, so the console still runs its before-wait function and
  // flushes before ReadKey takes it.
  if (keys_.empty() || !keys_.front().typedAhead) return std::nullopt;
  const std::optional<Key> key = keys_.front().key;
  keys_.pop_front();
  return key;
}

}  // namespace mkt
