/*
 * Copies a text and replaces its control codes by readable hex escapes, so that they show instead
 * of acting. One function reads the text as UTF-8 through DecodeUtf8, the other takes each byte as
 * a character of its own, and both write their escapes through the same helper.
 */
#include "codepage/visible_text.h"

#include "codepage/utf8.h"

namespace mkt {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, const char* lead, unsigned value, int digits) {
  out += lead;
  // Highest digit first: with 4 digits the shifts are 12, 8, 4 and 0, so 0x9B gives 009b.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(out, "\\x", byte, 2);
      ++at;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    const Utf8Character character = DecodeUtf8(text.substr(at));
    if (character.kind == Utf8Character::kWhole) {
      if (character.codePoint >= 0x80 && character.codePoint <= 0x9F) {
        AppendEscape(out, "\\u", static_cast<unsigned>(character.codePoint), 4);
      } else {
        out.append(text.substr(at, character.length));
      }
      at += character.length;
      continue;
    }
    // A byte of no whole character: a raw C1 byte is a control of its own to
    // a terminal that reads single bytes.
    if (byte <= 0x9F) {
      AppendEscape(out, "\\x", byte, 2);
    } else {
      out += static_cast<char>(byte);
    }
    // One byte only, whatever length DecodeUtf8 gave, so the next byte is judged afresh: a cut-off
    // E2 82 keeps E2 and shows 82 as \x82.
    ++at;
  }
  return out;
}

std::string VisibleCodePageText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(out, "\\x", byte, 2);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace mkt
