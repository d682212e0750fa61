#pragma once
// Code page 437 <-> Unicode. The program keeps every text as code page 437
// bytes; only the terminal edge converts.

#include <cstdint>
#include <optional>
#include <string>

namespace mkt {

// The Unicode code point shown for a code page 437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte for a code point, if the code page has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(const std::string& text);
// A UTF-8 text as code page 437 to show and edit: a character the code page
// lacks, a control character and a broken byte each become "?".
std::string Utf8ToCp437(const std::string& utf8);

}  // namespace mkt
