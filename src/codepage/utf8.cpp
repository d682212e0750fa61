/*
 * Turns the bytes at the start of a text into one code point and writes code points back as UTF-8.
 * When reading, the lead byte sets the length and the top bits, and each later byte is
 * range-checked before its six bits are added. Nothing is kept between calls, so a caller walks a
 * text by stepping over the returned length.
 */
#include "codepage/utf8.h"

namespace mkt {
namespace {

bool Between(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

}  // namespace

Utf8Character DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Character::kWhole, lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  // C0 and C1 could only begin overlong forms, so the range starts at C2.
  if (Between(lead, 0xC2, 0xDF)) {
    length = 2, codePoint = lead & 0x1F;
  } else if (Between(lead, 0xE0, 0xEF)) {
    length = 3, codePoint = lead & 0x0F;
  } else if (Between(lead, 0xF0, 0xF4)) {
    length = 4, codePoint = lead & 0x07;
  } else {
    return {Utf8Character::kBroken, 0, 1};  // a stray continuation byte, or no UTF-8 at all
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Tested before bytes[i] is read: E2 82 with nothing after it is unfinished with length 2.
    if (i == bytes.size()) return {Utf8Character::kUnfinished, 0, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    // The second byte also rules out overlong forms, surrogates and code
    // points beyond Unicode.
    unsigned char low = 0x80, high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    // The misfit byte is not counted, as it may start the next character: E2 82 41 is broken with
    // length 2, which leaves 41 to be read next.
    if (!Between(next, low, high)) return {Utf8Character::kBroken, 0, i};
    // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {Utf8Character::kWhole, codePoint, length};
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace mkt
