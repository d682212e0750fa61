/*
 * Computes FNV-1a checksums, a text hash that can be combined from parts, and fixed-width
 * hexadecimal text. The hashes rely on unsigned arithmetic wrapping around.
 */
#include "numbers/checksum.h"

namespace mkt {
namespace {

constexpr std::uint64_t kFnv1a64Prime = 0x100000001B3ull;
constexpr std::uint32_t kFnv1a32Prime = 0x01000193u;
constexpr std::uint64_t kTextHashMultiplier = 0x100000001B3ull;  // odd: every power is odd too

std::uint64_t Power(std::uint64_t exponent) {
  std::uint64_t result = 1;
  std::uint64_t base = kTextHashMultiplier;
  // Repeated squaring: exponent 5, binary 101, multiplies in the first and fourth powers.
  for (; exponent != 0; exponent >>= 1) {
    if (exponent & 1) result *= base;
    base *= base;
  }
  return result;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash) {
  // Without the cast, a byte above 127 would be sign-extended where char is signed and change the
  // hash.
  for (char ch : bytes) hash = (hash ^ static_cast<unsigned char>(ch)) * kFnv1a64Prime;
  return hash;
}

std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash) {
  for (char ch : bytes) hash = (hash ^ static_cast<unsigned char>(ch)) * kFnv1a32Prime;
  return hash;
}

TextHash HashOf(std::string_view text) {
  std::uint64_t value = 0;
  // Each byte counts as its value plus one, so a run of zero bytes still moves the hash.
  for (char ch : text) value = value * kTextHashMultiplier + static_cast<unsigned char>(ch) + 1;
  return {value, text.size()};
}

TextHash Joined(TextHash first, TextHash second) {
  // Each byte appended multiplies what came before once more: "a" is 98 and "b" is 99, so "ab" is
  // 98 times the multiplier plus 99.
  return {first.value * Power(second.length) + second.value, first.length + second.length};
}

std::string HexDigits(std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  // Filled from the right; higher digits that do not fit are lost, so 0x1234 in two digits gives
  // "34".
  for (int at = digits - 1; at >= 0; --at, value >>= 4) {
    text[static_cast<std::size_t>(at)] = kHex[value & 0xF];
  }
  return text;
}

}  // namespace mkt
