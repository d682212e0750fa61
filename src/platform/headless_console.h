#pragma once
// An in-memory console for tests: keys come from a script, the screen is read
// back as text, beeps and flushes are recorded. A blocking read with an empty
// script throws ScriptExhausted, so a test whose script runs out ends instead
// of hanging.

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

namespace mkt {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: key script ran out") {}
};

struct BeepRecord {
  int hertz;
  double ticks;
};

// A step of a key script: a text (one key for each of its characters) or one
// key. The conversions are implicit so a script reads as a list of texts and keys.
struct Keystrokes {
  Keystrokes(const char* text) : Keystrokes(std::string(text)) {}
  Keystrokes(const std::string& text);
  Keystrokes(Key key) : keys{key} {}
  std::vector<Key> keys;
};

// How a key shows in a failed test's message ("Character 97", "Scan 72").
void PrintTo(const Key& key, std::ostream* out);

class HeadlessConsole : public Console {
 public:
  // Queues every character of the text as one key each.
  void Type(const std::string& text);
  // Queues one key.
  void Press(Key key);
  // Queues the steps in order: PressAll({key::kF3, "Quiz\r", key::kEsc}).
  void PressAll(const std::vector<Keystrokes>& script);
  // Queues keys typed ahead, all in one burst with the key before them: the
  // console takes them without a wait in between.
  void TypeAhead(const std::string& text);
  // One key in the same burst.
  void PressAhead(Key key);
  // The teacher stops typing here for longer than any timed wait: a timed
  // wait that reaches this point passes without a key.
  void Pause();
  std::size_t KeysLeft() const;

  // Row 1..25 as UTF-8 text (code page 437 glyphs), 80 characters.
  std::string Row(int row) const;
  // The same cells as code page 437 bytes.
  std::string RowBytes(int row) const;
  // Text of columns first..last of a row, UTF-8.
  std::string Text(int row, int first, int last) const;

  const std::vector<BeepRecord>& Beeps() const { return beeps_; }
  void ClearBeeps() { beeps_.clear(); }
  int Flushes() const { return flushes_; }

  // Called whenever the program waits for a key, so a test can look at a
  // screen that is gone by the time the script has run out.
  void OnWait(std::function<void(const HeadlessConsole&)> look) { onWait_ = std::move(look); }

  void SetToday(const std::string& date) { today_ = date; }
  void SetHasColors(bool colors) { hasColors_ = colors; }

  void Beep(int hertz, double ticks) override { beeps_.push_back({hertz, ticks}); }
  std::string Today() override { return today_; }
  bool HasColors() const override { return hasColors_; }
  void Flush() override { ++flushes_; }

 protected:
  std::optional<Key> ReadKey(int timeoutMs) override;
  std::optional<Key> ReadTypedAhead() override;

 private:
  struct ScriptEntry {
    std::optional<Key> key;  // none for a pause
    bool typedAhead = false;
  };
  std::deque<ScriptEntry> keys_;
  std::vector<BeepRecord> beeps_;
  int flushes_ = 0;
  std::string today_ = "05-20-1992";
  bool hasColors_ = true;
  std::function<void(const HeadlessConsole&)> onWait_;
};

}  // namespace mkt
