#pragma once
// Every escape sequence the console understands, with the PC key each one
// stands for: what common terminals send whatever their description says
// (xterm and its modifier forms, VT220, rxvt, the Linux console, tmux and
// screen, PuTTY, the numeric keypad in application mode, Alt with a key),
// plus the key strings of the terminal's own description.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key.h"

namespace mkt {

class KeyTable {
 public:
  // terminalString gives the terminal description's string for a key
  // capability ("kcuu1", "kf1", ...), "" where it has none. Where it
  // disagrees with the sequences of common terminals those win, except that
  // it may take Esc + a character (vt52-style arrows) from Alt + character.
  explicit KeyTable(const std::function<std::string(const char*)>& terminalString = {});

  // The PC key of a whole sequence, or nullptr.
  const Key* Find(std::string_view sequence) const;
  // True when `bytes` is the start of a longer sequence.
  bool StartsLonger(std::string_view bytes) const;
  std::size_t LongestSequence() const { return longest_; }

 private:
  // A sequence of up to 7 bytes as one number: its bytes, and its length in
  // the top byte (never 0).
  static constexpr std::size_t kPackedBytes = 7;
  static std::uint64_t Packed(std::string_view sequence);
  struct Slot {
    std::uint64_t packed = 0;  // 0: empty
    Key key;
  };

  std::vector<std::pair<std::string, Key>> entries_;  // by sequence
  // The short ones again, open-addressed by their number (at most half
  // full): a key's lookup is one look in one place, mostly.
  std::vector<Slot> slots_;
  std::size_t longest_ = 0;
};

}  // namespace mkt
