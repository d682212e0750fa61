/*
 * Classifies, compares and orders code page 437 text byte by byte. A 256-entry table, built at
 * compile time from the letter families, tells whether a byte is a letter beyond ASCII and which
 * plain letter it belongs to. SortLetter combines that lookup with ASCII upper-casing, while
 * SameIgnoringCase and CodeOrderBefore do not consult the table.
 */
#include "codepage/letters.h"

#include <algorithm>
#include <array>

namespace mkt {
namespace {

// Each plain letter with the code page 437 bytes of its accented forms; the
// letters without a plain form (Greek) come last, under 0.
struct LetterFamily {
  char plain;
  const char* bytes;
};
constexpr LetterFamily kFamilies[] = {
    {'a', "\x83\x84\x85\x86\x91\xA0"},
    {'A', "\x8E\x8F\x92"},
    {'c', "\x87"},
    {'C', "\x80"},
    {'e', "\x82\x88\x89\x8A"},
    {'E', "\x90"},
    {'f', "\x9F"},
    {'i', "\x8B\x8C\x8D\xA1"},
    {'n', "\xA4"},
    {'N', "\xA5"},
    {'o', "\x93\x94\x95\xA2"},
    {'O', "\x99"},
    {'s', "\xE1"},
    {'u', "\x81\x96\x97\xA3"},
    {'U', "\x9A"},
    {'y', "\x98"},
    {'\0', "\xE0\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xED\xEE"},
};

struct LetterInfo {
  bool letter = false;
  char plain = 0;
};

constexpr std::array<LetterInfo, 256> BuildTable() {
  std::array<LetterInfo, 256> table{};
  for (const LetterFamily& family : kFamilies) {
    for (const char* b = family.bytes; *b != '\0'; ++b) {
      table[static_cast<unsigned char>(*b)] = {true, family.plain};
    }
  }
  return table;
}

constexpr std::array<LetterInfo, 256> kTable = BuildTable();

}  // namespace

bool IsLetterBeyondAscii(char byte) {
  return kTable[static_cast<unsigned char>(byte)].letter;
}

// Gives 0 for ASCII letters as well as for Greek ones, since neither has a plain letter in the
// table; SortLetter then falls back on the byte itself.
char BaseLetter(char byte) {
  return kTable[static_cast<unsigned char>(byte)].plain;
}

char UpperAscii(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : byte;
}

std::string UpperAscii(std::string text) {
  for (char& ch : text) ch = UpperAscii(ch);
  return text;
}

// Only a to z are folded, so é (0x82) and É (0x90) count as different.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

char SortLetter(char byte) {
  const char plain = BaseLetter(byte);
  return UpperAscii(plain != '\0' ? plain : byte);
}

// Where char is signed, a plain comparison would put bytes from 0x80 up before ASCII, hence the
// casts.
bool CodeOrderBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace mkt
