/*
 * Answers both questions about a code page 437 byte, whether it is a letter above 127 and which
 * capital it sorts under, from one 256-entry table that the compiler fills from the letter
 * families.
 */
#include "ui/letters.h"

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
    {'A', "\x83\x84\x85\x86\x8E\x8F\x91\x92\xA0"},
    {'C', "\x80\x87"},
    {'E', "\x82\x88\x89\x8A\x90"},
    {'F', "\x9F"},
    {'I', "\x8B\x8C\x8D\xA1"},
    {'N', "\xA4\xA5"},
    {'O', "\x93\x94\x95\x99\xA2"},
    {'S', "\xE1"},
    {'U', "\x81\x96\x97\x9A\xA3"},
    {'Y', "\x98"},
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
      // The cast matters where char is signed: byte 0x81 would otherwise index at -127.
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

char SortLetter(char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  const LetterInfo& info = kTable[static_cast<unsigned char>(byte)];
  // A plain of 0 means Greek or not in the table, and the byte stands for itself: 0x81 gives U,
  // 0xE0 stays 0xE0.
  return info.plain != '\0' ? info.plain : byte;
}

}  // namespace mkt
