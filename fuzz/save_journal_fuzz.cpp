// Feeds arbitrary bytes to the save journal's reader, as the journal of
// MATH/ALG1.GP1 in period 1. A journal taken as whole names only the class's
// four files, each from a staged name of its own in the class's folder, and
// is written back byte for byte by JournalText.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/letters.h"
#include "fileaccess/files.h"
#include "storage/class_format.h"
#include "storage/save_journal.h"

namespace {

constexpr char kClassPath[] = "/start/MATH/ALG1.GP1";

bool OneOfTheFour(const std::string& name) {
  const std::string path = kClassPath;
  for (const std::string& file :
       {path, mkt::ColumnFileName(path, '1'), mkt::ClassBackupName(path, '1'),
        mkt::ColumnBackupName(path, '1')}) {
    if (mkt::SameIgnoringCase(name, mkt::BaseNameOf(file))) return true;
  }
  return false;
}

bool PlainStagedName(const std::string& staged, const std::string& target) {
  if (!mkt::IsStagedFileFor(staged, target)) return false;
  for (char ch : staged) {
    if (ch == '/' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<mkt::JournalEntry> entries;
  if (!mkt::ReadJournal(text, kClassPath, '1', entries)) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  for (const mkt::JournalEntry& entry : entries) {
    if (!OneOfTheFour(entry.target) || !PlainStagedName(entry.staged, entry.target)) std::abort();
  }
  if (mkt::JournalText(entries) != text) std::abort();
  std::vector<mkt::JournalEntry> again;
  if (!mkt::ReadJournal(mkt::JournalText(entries), kClassPath, '1', again)) std::abort();
  if (again.size() != entries.size()) std::abort();
  return 0;
}
