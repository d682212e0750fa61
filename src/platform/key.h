#pragma once
// A key as the console hands it out: a character, or the PC scan code of a
// key without one, and for a typed letter code page 437 has no byte for, the
// letter itself.

#include <cstdint>

namespace mkt {

struct Key {
  char character = 0;         // 0: a key without a character of its own
  std::uint8_t scanCode = 0;  // that key's PC scan code
  char32_t letter = 0;        // of key::kUnmappable: the letter typed, 0 when not known

  static constexpr Key Character(char ch) { return {ch, 0, 0}; }
  static constexpr Key Scan(int scanCode) { return {0, static_cast<std::uint8_t>(scanCode), 0}; }
  static constexpr Key Unmappable(char32_t codePoint);

  constexpr bool HasCharacter() const { return character != 0; }
  constexpr bool IsUnmappable() const;
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// The keys the program gives a meaning of their own.
namespace key {
inline constexpr Key kBackspace = Key::Character(8), kTab = Key::Character(9),
                     kEnter = Key::Character(13), kEsc = Key::Character(27);
inline constexpr Key kCtrlY = Key::Character(25), kCtrlZ = Key::Character(26);
inline constexpr Key kF1 = Key::Scan(59), kF2 = Key::Scan(60), kF3 = Key::Scan(61),
                     kF4 = Key::Scan(62), kF5 = Key::Scan(63), kF6 = Key::Scan(64),
                     kF7 = Key::Scan(65), kF8 = Key::Scan(66), kF9 = Key::Scan(67),
                     kF10 = Key::Scan(68);
inline constexpr Key kHome = Key::Scan(71), kUp = Key::Scan(72), kPgUp = Key::Scan(73),
                     kLeft = Key::Scan(75), kRight = Key::Scan(77), kEnd = Key::Scan(79),
                     kDown = Key::Scan(80), kPgDn = Key::Scan(81), kIns = Key::Scan(82),
                     kDel = Key::Scan(83);
// A typed letter that code page 437 has no byte for, its letter not known.
inline constexpr Key kUnmappable = Key::Scan(0xF0);
// An escape sequence of a key the PC keyboard does not have, or a broken one:
// a key without a use, answered as any such key is.
inline constexpr Key kUnknownSequence = Key::Scan(0xF1);
}  // namespace key

constexpr Key Key::Unmappable(char32_t codePoint) {
  Key typed = key::kUnmappable;
  typed.letter = codePoint;
  return typed;
}

constexpr bool Key::IsUnmappable() const {
  return character == 0 && scanCode == key::kUnmappable.scanCode;
}

}  // namespace mkt
