// Feeds arbitrary bytes to the key decoder in reads of arbitrary sizes and at
// arbitrary times. It must never hold more than its bound, every key it gives
// must be a character or a scan code, a letter only with the unmappable key
// and then a code point beyond ASCII, and once the time is up it holds nothing.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key.h"
#include "terminal/terminal_key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const mkt::KeyDecoder fresh;  // the table is built once
  mkt::KeyDecoder decoder = fresh;
  std::vector<mkt::Key> keys;
  mkt::KeyDecoder::Clock::time_point now{};
  std::size_t at = 0;
  // Each read: a control byte (length in its low bits, time since the last
  // read in its high bits), then that many bytes.
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
    now += std::chrono::milliseconds((control >> 5) * 6);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now, keys);
    at += length;
    if (decoder.Held() > mkt::KeyDecoder::kMostHeld) std::abort();
    if (decoder.Held() > 0 && !decoder.Deadline()) std::abort();
  }
  decoder.Expire(now + std::chrono::seconds(1), keys);
  if (decoder.Held() != 0 || decoder.Deadline()) std::abort();
  for (const mkt::Key& key : keys) {
    if (key.IsUnmappable() && key.letter != 0) {
      if (key.letter < 0x80 || key.letter > 0x10FFFF) std::abort();
      continue;
    }
    if (key.letter != 0 || key.HasCharacter() == (key.scanCode != 0)) std::abort();
  }
  return 0;
}
