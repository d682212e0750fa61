#include "codepage/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

// The one decoder is strict: whatever is no character says how far to skip,
// and an unfinished character waits for its last bytes.
TEST(DecodeUtf8, WholeBrokenAndUnfinished) {
  using K = Utf8Character::Kind;
  struct Case {
    std::string bytes;
    K kind;
    char32_t codePoint;
    std::size_t length;
  } cases[] = {
      {"A", K::kWhole, U'A', 1},
      {"\xC3\x98yvind", K::kWhole, U'\u00D8', 2},
      {"\xE2\x94\x80", K::kWhole, U'\u2500', 3},
      {"\xF0\x9F\x98\x80", K::kWhole, U'\U0001F600', 4},
      {"\x80", K::kBroken, 0, 1},              // a stray continuation byte
      {"\xC0\x80", K::kBroken, 0, 1},          // overlong
      {"\xE0\x80\x80", K::kBroken, 0, 1},      // overlong
      {"\xED\xA0\x80", K::kBroken, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", K::kBroken, 0, 1},  // beyond Unicode
      {"\xE2\x94x", K::kBroken, 0, 2},         // the lead and what fitted
      {"\xE2\x94", K::kUnfinished, 0, 2},
  };
  for (const Case& c : cases) {
    const Utf8Character character = DecodeUtf8(c.bytes);
    EXPECT_EQ(character.kind, c.kind) << c.bytes;
    EXPECT_EQ(character.codePoint, c.codePoint) << c.bytes;
    EXPECT_EQ(character.length, c.length) << c.bytes;
  }
}

}  // namespace
}  // namespace mkt
