#include "numbers/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

// The values journals, copies and copy names already on disk carry.
TEST(Checksum, FnvValuesAreTheOnesOnDisk) {
  EXPECT_EQ(HexDigits(Fnv1a64(""), 16), "cbf29ce484222325");
  EXPECT_EQ(HexDigits(Fnv1a64("a"), 16), "af63dc4c8601ec8c");
  EXPECT_EQ(HexDigits(Fnv1a32(""), 8), "811c9dc5");
  EXPECT_EQ(HexDigits(Fnv1a32("a"), 8), "e40c292c");
  EXPECT_EQ(HexDigits(Fnv1a32("MATH/ALG1.GP1"), 8), "3bccfaed");  // in its copy's name
  // Fed in pieces, the same as at once.
  EXPECT_EQ(Fnv1a64("ALG1", Fnv1a64("MATH/")), Fnv1a64("MATH/ALG1"));
  EXPECT_EQ(HexDigits(0x1F, 4), "001f");
}

TEST(Checksum, ATextHashJoinsFromItsPieces) {
  const std::string text = std::string("\"Smith\",\"Bob\"\r\n\0\0\"85\"", 22);
  for (std::size_t split = 0; split <= text.size(); ++split) {
    const TextHash joined = Joined(HashOf(text.substr(0, split)), HashOf(text.substr(split)));
    EXPECT_EQ(joined.value, HashOf(text).value) << split;
    EXPECT_EQ(joined.length, text.size());
  }
}

}  // namespace
}  // namespace mkt
