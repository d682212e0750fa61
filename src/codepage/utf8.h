#pragma once
// Reading UTF-8, strictly: overlong forms, surrogates and code points beyond
// Unicode are no characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace mkt {

struct Utf8Character {
  enum Kind {
    kWhole,       // codePoint, from the first `length` bytes
    kBroken,      // no character: the first `length` bytes (at least 1) are to be passed over
    kUnfinished,  // the bytes end inside a character that may still come whole
  };
  Kind kind = kBroken;
  char32_t codePoint = 0;
  std::size_t length = 0;  // for kUnfinished: all the bytes there are
};

// The character at the start of bytes (which must not be empty).
Utf8Character DecodeUtf8(std::string_view bytes);

// The code point written as UTF-8 at the end of out.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace mkt
