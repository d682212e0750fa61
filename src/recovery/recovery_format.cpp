/*
 * Writes and reads the header that makes a recovery copy recognisable and checkable. A whole
 * copy's header gives the sizes of the texts behind it and one hash over header and texts; a copy
 * on the class's files gives the texts' hashes instead and is checked by a hash of its header
 * alone. ReadRecoveryCopy tells the two apart by the first line, and in both cases hands on the
 * bytes that remain as the log, which these hashes do not cover.
 */
#include "recovery/recovery_format.h"

#include <charconv>

namespace mkt {
namespace {

constexpr char kLineEnd[] = "\r\n";

void AppendNumber(std::string& out, std::uint64_t value, int base = 10) {
  // A 64-bit value takes at most 20 digits in decimal and 16 in hex, so 24 characters are enough
  // and to_chars cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  out.append(digits, end);
}

// Moves at past the digits only on success. No digits, a sign, a leading space or a value beyond
// 64 bits fails, and so does an at that stands at the end of the text.
bool ReadNumber(const std::string& text, std::size_t& at, std::uint64_t& value, int base = 10) {
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, base);
  if (error != std::errc{} || end == first) return false;
  at += static_cast<std::size_t>(end - first);
  return true;
}

bool Expect(const std::string& text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

// Line 1: the tag. Line 2: sequence, ClassFile bytes, ColumnFile bytes and
// the class path in quotes, then the hash of all of it and both texts.
std::string Prefix(std::uint64_t sequence, const std::string& classPath, std::uint64_t classSize,
                   std::uint64_t columnSize, std::uint64_t idsSize) {
  std::string out = kRecoveryCopyTag;
  out += kLineEnd;
  AppendNumber(out, sequence);
  out += ',';
  AppendNumber(out, classSize);
  out += ',';
  AppendNumber(out, columnSize);
  if (idsSize != 0) {
    out += ',';
    AppendNumber(out, idsSize);
  }
  out += ",\"";
  out += classPath;
  out += "\",";
  return out;
}

void AppendHash(std::string& out, TextHash hash) {
  AppendNumber(out, hash.length);
  out += ',';
  AppendNumber(out, hash.value, 16);
  out += ',';
}

bool ReadHash(const std::string& text, std::size_t& at, TextHash& hash) {
  return ReadNumber(text, at, hash.length) && Expect(text, at, ',') &&
         ReadNumber(text, at, hash.value, 16) && Expect(text, at, ',');
}

// A text in quotes, then a comma.
bool ReadQuoted(const std::string& text, std::size_t& at, std::string& quoted) {
  if (!Expect(text, at, '"')) return false;
  // The text ends at the first quote, as there is no escape for one; CopyOnFilesHeader therefore
  // refuses a path or device that holds a quote.
  const std::size_t end = text.find('"', at);
  if (end == std::string::npos) return false;
  quoted = text.substr(at, end - at);
  at = end + 1;
  return Expect(text, at, ',');
}

// Line 2 of a copy on the class's files: sequence, the three texts' hashes
// (length and value), the class path and the device in quotes, then the
// hash of all of it.
bool ReadCopyOnFiles(const std::string& bytes, std::size_t at, RecoveryCopy& copy) {
  copy.onClassFiles = true;
  if (!ReadNumber(bytes, at, copy.sequence) || !Expect(bytes, at, ',') ||
      !ReadHash(bytes, at, copy.classHash) || !ReadHash(bytes, at, copy.columnHash) ||
      !ReadHash(bytes, at, copy.idsHash) || !ReadQuoted(bytes, at, copy.classPath) ||
      !ReadQuoted(bytes, at, copy.printerDevice)) {
    return false;
  }
  const std::size_t hashAt = at;
  std::uint64_t stored = 0;
  if (!ReadNumber(bytes, at, stored, 16) || bytes.compare(at, 2, kLineEnd) != 0) return false;
  // The hash covers everything from the tag to the comma before the hash itself, the same bytes
  // CopyOnFilesHeader had in out when it took it.
  if (HashOf(std::string_view(bytes).substr(0, hashAt)).value != stored) return false;
  copy.classText.clear();
  copy.columnText.clear();
  copy.idsText.clear();
  copy.log = bytes.substr(at + 2);
  return true;
}

}  // namespace

std::string CopyOnFilesHeader(const RecoveryCopy& copy) {
  if (copy.classPath.find('"') != std::string::npos ||
      copy.printerDevice.find('"') != std::string::npos) {
    return {};
  }
  std::string out = kCopyOnFilesTag;
  out += kLineEnd;
  AppendNumber(out, copy.sequence);
  out += ',';
  AppendHash(out, copy.classHash);
  AppendHash(out, copy.columnHash);
  AppendHash(out, copy.idsHash);
  for (const std::string* text : {&copy.classPath, &copy.printerDevice}) {
    out += '"';
    out += *text;
    out += "\",";
  }
  // The hash is computed before AppendNumber adds a digit, so it covers the header up to and
  // including the last comma.
  AppendNumber(out, HashOf(out).value, 16);
  out += kLineEnd;
  return out;
}

std::string RecoveryCopyHeader(std::uint64_t sequence, const std::string& classPath,
                               TextHash classText, TextHash columnText, TextHash idsText) {
  std::string out =
      Prefix(sequence, classPath, classText.length, columnText.length, idsText.length);
  // Joining the hashes in the order of the bytes gives the hash of the texts run together, so a
  // header can be made from hashes and lengths without having the texts in one string. The order
  // must stay that of RecoveryCopyText, or the reader's check fails.
  const TextHash whole = Joined(Joined(Joined(HashOf(out), classText), columnText), idsText);
  AppendNumber(out, whole.value, 16);
  out += kLineEnd;
  return out;
}

std::string RecoveryCopyText(std::uint64_t sequence, const std::string& classPath,
                             const std::string& classText, const std::string& columnText,
                             const std::string& idsText) {
  return RecoveryCopyHeader(sequence, classPath, HashOf(classText), HashOf(columnText),
                            HashOf(idsText)) +
         classText + columnText + idsText;
}

bool ReadRecoveryCopy(const std::string& bytes, RecoveryCopy& copy) {
  const std::string onFiles = std::string(kCopyOnFilesTag) + kLineEnd;
  // Both tags begin with the same words, so the line end is part of the comparison: without it the
  // whole copy's tag would also match a copy on files. Bytes shorter than the tag compare unequal.
  if (bytes.compare(0, onFiles.size(), onFiles) == 0) {
    return ReadCopyOnFiles(bytes, onFiles.size(), copy);
  }
  copy.onClassFiles = false;
  const std::string tag = std::string(kRecoveryCopyTag) + kLineEnd;
  if (bytes.compare(0, tag.size(), tag) != 0) return false;
  std::size_t at = tag.size();
  std::uint64_t classSize = 0;
  std::uint64_t columnSize = 0;
  if (!ReadNumber(bytes, at, copy.sequence) || !Expect(bytes, at, ',') ||
      !ReadNumber(bytes, at, classSize) || !Expect(bytes, at, ',') ||
      !ReadNumber(bytes, at, columnSize) || !Expect(bytes, at, ',')) {
    return false;
  }
  std::uint64_t idsSize = 0;
  // A quote right after the third comma means that the header has no size for IDs, and idsSize
  // stays 0. Anything else there must be a number and a comma.
  if (at < bytes.size() && bytes[at] != '"' &&
      (!ReadNumber(bytes, at, idsSize) || !Expect(bytes, at, ','))) {
    return false;
  }
  if (!Expect(bytes, at, '"')) return false;
  const std::size_t pathEnd = bytes.find('"', at);
  if (pathEnd == std::string::npos) return false;
  copy.classPath = bytes.substr(at, pathEnd - at);
  at = pathEnd + 1;
  if (!Expect(bytes, at, ',')) return false;
  const std::size_t hashAt = at;
  std::uint64_t stored = 0;
  if (!ReadNumber(bytes, at, stored, 16) || bytes.compare(at, 2, kLineEnd) != 0) return false;
  at += 2;
  const std::size_t left = bytes.size() - at;
  // Each size is compared with what the ones before it leave, because adding sizes from a damaged
  // header could wrap around. With 100 bytes left, 60 for the class and 30 for the columns leave
  // at most 10 for the IDs.
  if (classSize > left || columnSize > left - classSize ||
      idsSize > left - classSize - columnSize) {
    return false;
  }
  const std::string_view all(bytes);
  // The stored hash and its line end lie between the two hashed ranges and belong to neither. The
  // log after the texts is left out too, so records can be appended without touching the header.
  const TextHash whole = Joined(HashOf(all.substr(0, hashAt)),
                                HashOf(all.substr(at, classSize + columnSize + idsSize)));
  if (whole.value != stored) return false;
  copy.classText = bytes.substr(at, classSize);
  copy.columnText = bytes.substr(at + classSize, columnSize);
  copy.idsText = bytes.substr(at + classSize + columnSize, idsSize);
  copy.log = bytes.substr(at + classSize + columnSize + idsSize);
  return true;
}

}  // namespace mkt
