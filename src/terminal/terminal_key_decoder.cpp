#include "terminal/terminal_key_decoder.h"

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "platform/key.h"

namespace mkt {
namespace {

constexpr char kEsc = key::kEsc.character;

bool Between(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Where a control sequence (ESC [ or ESC O, then parameters, then a final
// byte) ends. `length` is its length when complete, else 0; `broken` is the
// place of a byte that cannot be part of it.
struct SequenceEnd {
  std::size_t length = 0;
  std::size_t broken = 0;
};

SequenceEnd FindSequenceEnd(std::string_view bytes) {
  const bool csi = bytes[1] == '[';
  std::size_t i = 2;
  if (csi && i < bytes.size() && bytes[i] == '[') {  // the Linux console's ESC [ [ A
    if (++i == bytes.size()) return {};
    if (Between(bytes[i], 0x40, 0x7E)) return {i + 1, 0};
    return {0, i};
  }
  while (i < bytes.size() && Between(bytes[i], 0x30, 0x3F)) ++i;
  if (csi) {
    if (i < bytes.size() && bytes[i] == '$') return {i + 1, 0};  // rxvt's Shift forms
    while (i < bytes.size() && Between(bytes[i], 0x20, 0x2F)) ++i;
  }
  if (i == bytes.size()) return {};
  if (Between(bytes[i], 0x40, 0x7E) || (!csi && Between(bytes[i], 0x20, 0x2F))) return {i + 1, 0};
  return {0, i};
}

Key CharacterKey(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return key::kEnter;
    case 8:
    case 127:
      return key::kBackspace;
    case 0:
      return Key::Scan(3);  // Ctrl-@, as the PC gives it
    default:
      return Key::Character(static_cast<char>(byte));
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys) {
  Expire(now, keys);  // what was held timed out before these came
  if (bytes.empty()) return;
  held_.append(bytes);
  lastByte_ = now;
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::size_t used = Step(std::string_view(held_).substr(at), true, keys);
    if (used == 0) break;
    at += used;
  }
  held_.erase(0, at);
}

void KeyDecoder::Expire(Clock::time_point now, std::vector<Key>& keys) {
  if (held_.empty() || now < lastByte_ + kEscapeDelay) return;
  for (std::size_t at = 0; at < held_.size();) {
    at += Step(std::string_view(held_).substr(at), false, keys);
  }
  held_.clear();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (held_.empty()) return std::nullopt;
  return lastByte_ + kEscapeDelay;
}

std::size_t KeyDecoder::Step(std::string_view bytes, bool moreMayCome,
                             std::vector<Key>& keys) const {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return EscapeStep(bytes, moreMayCome, keys);
  if (first >= 0x80) return Utf8Step(bytes, moreMayCome, keys);
  keys.push_back(CharacterKey(first));
  return 1;
}

std::size_t KeyDecoder::EscapeStep(std::string_view bytes, bool moreMayCome,
                                   std::vector<Key>& keys) const {
  if (bytes.size() >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
    return SequenceStep(bytes, moreMayCome, keys);
  }
  if (moreMayCome && table_.StartsLonger(bytes)) return 0;
  // Esc and one character (Alt), or Esc and a whole sequence (Alt with a key).
  const std::size_t longest = std::min(bytes.size(), table_.LongestSequence());
  for (std::size_t length = longest; length >= 2; --length) {
    if (const Key* key = table_.Find(bytes.substr(0, length))) {
      keys.push_back(*key);
      return length;
    }
  }
  keys.push_back(key::kEsc);
  return 1;
}

std::size_t KeyDecoder::SequenceStep(std::string_view bytes, bool moreMayCome,
                                     std::vector<Key>& keys) const {
  SequenceEnd end = FindSequenceEnd(bytes);
  if (end.length == 0 && end.broken == 0) {
    if (moreMayCome && bytes.size() < kMostHeld) return 0;
    end.broken = bytes.size();  // never finished
  }
  if (end.length > 0) {
    const Key* key = table_.Find(bytes.substr(0, end.length));
    keys.push_back(key != nullptr ? *key : key::kUnknownSequence);
    return end.length;
  }
  if (end.broken == 2) {  // nothing of a sequence: Alt-[ or Alt-O, then that byte
    keys.push_back(*table_.Find(bytes.substr(0, 2)));
    return 2;
  }
  keys.push_back(key::kUnknownSequence);
  return end.broken;
}

std::size_t KeyDecoder::Utf8Step(std::string_view bytes, bool moreMayCome, std::vector<Key>& keys) {
  const Utf8Character character = DecodeUtf8(bytes);
  if (character.kind == Utf8Character::kUnfinished) return moreMayCome ? 0 : character.length;
  if (character.kind == Utf8Character::kBroken) return character.length;
  // Bytes below 32 and 127 are control keys here, whatever their glyph.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(character.codePoint);
  if (byte && *byte >= 0x80) {
    keys.push_back(Key::Character(static_cast<char>(*byte)));
  } else {
    keys.push_back(Key::Unmappable(character.codePoint));
  }
  return character.length;
}

}  // namespace mkt
