#pragma once
// The checksums of the program's own files, written once: the save journal,
// the recovery copy and its change log, and the copy's name all use these,
// and the values written must never change, or copies and journals already
// on disk would no longer read.
//
//   Fnv1a64, Fnv1a32  FNV-1a: tells a whole journal, record or name from a
//                     torn or altered one.
//   TextHash          a polynomial hash whose value for a text made of
//                     pieces follows from the pieces' values and lengths, so
//                     a copy rewritten for one changed row hashes only that
//                     row again.

#include <cstdint>
#include <string>
#include <string_view>

namespace mkt {

inline constexpr std::uint64_t kFnv1a64Start = 0xCBF29CE484222325ull;
inline constexpr std::uint32_t kFnv1a32Start = 0x811C9DC5u;

// FNV-1a over bytes, going on from hash: a checksum over several texts is
// each fed in turn, the first from the start value.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash = kFnv1a64Start);
std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash = kFnv1a32Start);

struct TextHash {
  std::uint64_t value = 0;
  std::uint64_t length = 0;
  bool operator==(const TextHash&) const = default;
};
TextHash HashOf(std::string_view text);
// The hash of first's text followed by second's.
TextHash Joined(TextHash first, TextHash second);

// value as exactly digits lower-case hexadecimal digits, leading zeros kept.
std::string HexDigits(std::uint64_t value, int digits);

}  // namespace mkt
