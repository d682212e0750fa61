#pragma once
// The bytes of a recovery copy: a short header, then the ClassFile's and the
// ColumnFile's texts exactly as a save would write them, so the class reader
// reads the copy back. The header carries a checksum: a copy cut short (a
// machine that stopped before the copy reached the disk) is no copy at all.

#include <cstdint>
#include <string>

namespace mkt {

inline constexpr char kRecoveryCopyTag[] = "MKT recovery copy";

struct RecoveryCopy {
  std::uint64_t sequence = 0;  // higher is newer
  std::string classPath;       // below the start folder ("MATH/ALG1.GP1"); empty: never saved
  std::string classText;       // the ClassFile's bytes
  std::string columnText;      // the ColumnFile's bytes
};

// The whole copy into out (emptied first; its room is kept, so a copy written
// again and again does not allocate).
void RecoveryCopyText(std::uint64_t sequence, const std::string& classPath,
                      const std::string& classText, const std::string& columnText,
                      std::string& out);
// False, leaving copy in an unknown state, unless bytes are a whole copy.
bool ReadRecoveryCopy(const std::string& bytes, RecoveryCopy& copy);

}  // namespace mkt
