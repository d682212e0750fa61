#pragma once
// Turns the bytes a terminal sends into PC keys (platform/key.h). A state
// machine with the time passed in: bytes go in as they arrive, with the time
// they came; what is held (the start of a sequence, or an Esc that may be
// the start of one) is decided when more comes or when its time is up.
//
// - Escape sequences come from one KeyTable. A sequence of a key the table
//   does not know, and a broken one, give one key key::kUnknownSequence.
// - Esc alone is Esc once nothing followed for kEscapeDelay; Esc and a
//   character within it is Alt with that character's key.
// - UTF-8 becomes code page 437; a character the code page cannot hold gives
//   UnmappableKey with its code point. Invalid UTF-8 gives nothing.
// - Enter is 13 (CR, LF), Backspace 8 (BS, DEL); character 0 is Ctrl-@.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"
#include "terminal/terminal_key_table.h"

namespace mkt {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kEscapeDelay{25};
  // At most this many bytes are ever held; a longer unfinished sequence is
  // given up as broken.
  static constexpr std::size_t kMostHeld = 32;

  explicit KeyDecoder(const std::function<std::string(const char*)>& terminalString = {})
      : table_(terminalString) {}

  // Bytes that came at `now`; the keys they complete are appended to `keys`.
  void Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys);
  // Decides what is held once its time is up (else does nothing).
  void Expire(Clock::time_point now, std::vector<Key>& keys);
  // When what is held must be decided; nothing when nothing is held.
  std::optional<Clock::time_point> Deadline() const;
  std::size_t Held() const { return held_.size(); }

 private:
  // Decodes the start of `bytes`: how many bytes it used (0: wait for more,
  // only when moreMayCome).
  std::size_t Step(std::string_view bytes, bool moreMayCome, std::vector<Key>& keys) const;
  std::size_t EscapeStep(std::string_view bytes, bool moreMayCome, std::vector<Key>& keys) const;
  std::size_t SequenceStep(std::string_view bytes, bool moreMayCome, std::vector<Key>& keys) const;
  static std::size_t Utf8Step(std::string_view bytes, bool moreMayCome, std::vector<Key>& keys);

  KeyTable table_;
  std::string held_;
  Clock::time_point lastByte_{};
};

}  // namespace mkt
