#pragma once
// The bytes of a recovery copy: a short header, then the ClassFile's and the
// ColumnFile's texts exactly as a save would write them, so the class reader
// reads the copy back, then the change log (recovery/recovery_log.h). The
// header carries a hash of the copy without its log: a copy cut short (a
// machine that stopped before it reached the disk) is no copy.
//
// A copy on the class's files holds no texts: its header names the class
// file, the printer device and the hashes of the three texts as they were
// when the class was loaded or saved, and its log's records stand on the
// class's files as they were then (its files record stamps them). It is what
// the first change after a load or save writes, a few hundred bytes; the
// whole copy follows at the next pause.

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/checksum.h"

namespace mkt {

inline constexpr char kRecoveryCopyTag[] = "MKT recovery copy";
inline constexpr char kCopyOnFilesTag[] = "MKT recovery copy on files";

struct RecoveryCopy {
  std::uint64_t sequence = 0;  // higher is newer
  std::string classPath;       // below the start folder ("MATH/ALG1.GP1"); empty: never saved
  std::string classText;       // the ClassFile's bytes
  std::string columnText;      // the ColumnFile's bytes
  std::string idsText{};       // the student ID side file's bytes; empty: none
  std::string log{};           // the change log's bytes after them
  // A copy on the class's files: no texts yet, only what they must hash to
  // (once read from the files, the copy is whole), and the device they were
  // made with.
  bool onClassFiles = false;
  std::string printerDevice{};
  TextHash classHash{};
  TextHash columnHash{};
  TextHash idsHash{};
};

// The header of a copy whose texts have these hashes; the texts follow it,
// the student ID side file's last. A copy without IDs has no size for them
// in its header, so it reads as a copy written before IDs were kept.
std::string RecoveryCopyHeader(std::uint64_t sequence, const std::string& classPath,
                               TextHash classText, TextHash columnText, TextHash idsText = {});
// A whole copy: the header and the texts.
std::string RecoveryCopyText(std::uint64_t sequence, const std::string& classPath,
                             const std::string& classText, const std::string& columnText,
                             const std::string& idsText = {});
// The header of a copy on the class's files: copy's sequence, class path,
// printer device and hashes. Empty when a text of it cannot be written in
// one (a quote in the device).
std::string CopyOnFilesHeader(const RecoveryCopy& copy);
// False, leaving copy in an unknown state, unless bytes begin with a whole
// copy or the header of a copy on the class's files; what follows is the log.
bool ReadRecoveryCopy(const std::string& bytes, RecoveryCopy& copy);

}  // namespace mkt
