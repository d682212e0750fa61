/*
 * Turns a class's path and two texts into the bytes of one recovery copy, and takes such bytes
 * apart again. Writer and reader share one running checksum over three pieces in the same order:
 * the header up to the sum, the class text, the column text. The reader walks the header with a
 * position that moves only past what matched, and gives up at the first mismatch.
 */
#include "files/recovery_format.h"

#include <charconv>
#include <cstring>

namespace mkt {
namespace {

constexpr char kLineEnd[] = "\r\n";

// 64-bit FNV-1a over eight bytes at a time: enough to tell a torn copy from
// a whole one, and about a microsecond for a class.
std::uint64_t Checksum(const char* data, std::size_t size, std::uint64_t hash) {
  constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::size_t at = 0;
  // With 19 bytes, two words are hashed here and bytes 16 to 18 singly below.
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    hash = (hash ^ word) * kPrime;
    // A multiplication carries only upwards, so the shift brings the high bits down for the next
    // round.
    hash ^= hash >> 29;
  }
  // Without the cast, bytes from 0x80 up would be sign-extended where char is signed.
  for (; at < size; ++at) hash = (hash ^ static_cast<unsigned char>(data[at])) * kPrime;
  return hash;
}

void AppendNumber(std::string& out, std::uint64_t value, int base = 10) {
  // Room enough for bases 10 and 16: a 64-bit value takes at most 20 digits.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  out.append(digits, end);
}

bool ReadNumber(const std::string& text, std::size_t& at, std::uint64_t& value, int base = 10) {
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, base);
  // No digits, or a value over 64 bits, fails and leaves the position alone.
  if (error != std::errc{} || end == first) return false;
  at += static_cast<std::size_t>(end - first);
  return true;
}

bool Expect(const std::string& text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

}  // namespace

// Line 1: the tag. Line 2: sequence, ClassFile bytes, ColumnFile bytes and the
// class path in quotes, then the checksum of everything else in the copy.
void RecoveryCopyText(std::uint64_t sequence, const std::string& classPath,
                      const std::string& classText, const std::string& columnText,
                      std::string& out) {
  out.clear();
  out += kRecoveryCopyTag;
  out += kLineEnd;
  AppendNumber(out, sequence);
  out += ',';
  AppendNumber(out, classText.size());
  out += ',';
  AppendNumber(out, columnText.size());
  out += ",\"";
  out += classPath;
  out += "\",";
  // The sum cannot cover its own digits, so the header counts only up to the comma before them.
  const std::size_t sumAt = out.size();
  std::uint64_t sum = Checksum(out.data(), sumAt, 0xCBF29CE484222325ull);
  sum = Checksum(classText.data(), classText.size(), sum);
  sum = Checksum(columnText.data(), columnText.size(), sum);
  AppendNumber(out, sum, 16);
  out += kLineEnd;
  out += classText;
  out += columnText;
}

bool ReadRecoveryCopy(const std::string& bytes, RecoveryCopy& copy) {
  const std::string tag = std::string(kRecoveryCopyTag) + kLineEnd;
  if (bytes.compare(0, tag.size(), tag) != 0) return false;
  std::size_t at = tag.size();
  std::uint64_t classSize = 0;
  std::uint64_t columnSize = 0;
  if (!ReadNumber(bytes, at, copy.sequence) || !Expect(bytes, at, ',') ||
      !ReadNumber(bytes, at, classSize) || !Expect(bytes, at, ',') ||
      !ReadNumber(bytes, at, columnSize) || !Expect(bytes, at, ',') || !Expect(bytes, at, '"')) {
    return false;
  }
  const std::size_t pathEnd = bytes.find('"', at);
  if (pathEnd == std::string::npos) return false;
  copy.classPath = bytes.substr(at, pathEnd - at);
  at = pathEnd + 1;
  if (!Expect(bytes, at, ',')) return false;
  const std::size_t sumAt = at;
  std::uint64_t stored = 0;
  if (!ReadNumber(bytes, at, stored, 16) || bytes.compare(at, 2, kLineEnd) != 0) return false;
  at += 2;
  if (bytes.size() - at != classSize + columnSize) return false;
  std::uint64_t sum = Checksum(bytes.data(), sumAt, 0xCBF29CE484222325ull);
  // The pieces must be split as the writer split them: each one's leftover bytes are hashed
  // singly, so one pass over everything could give another sum.
  sum = Checksum(bytes.data() + at, classSize, sum);
  sum = Checksum(bytes.data() + at + classSize, columnSize, sum);
  if (sum != stored) return false;
  copy.classText = bytes.substr(at, classSize);
  copy.columnText = bytes.substr(at + classSize);
  return true;
}

}  // namespace mkt
