// Feeds arbitrary bytes to the recovery copy's reader and its change log's
// reader, as a slot file left by a program cut off anywhere would be read.
// Whatever is read is replayed over the class, and a history that was read
// writes out and reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/gradebook.h"
#include "model/undo_history.h"
#include "recovery/found_copies.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The bytes as a whole slot: a copy and its log.
  mkt::RecoveryCopy copy;
  if (mkt::ReadRecoveryCopy(input, copy)) {
    auto book = std::make_unique<mkt::Gradebook>();
    mkt::UndoHistory history;
    std::string device = "LPT1:BIN";
    mkt::ReadCopiedClass(copy, *book, device, history);
    while (history.Undo(*book) >= 0) {
    }
  }

  // The bytes as a log after a copy of sequence 0, over an empty class.
  std::size_t used = 0;
  const std::vector<mkt::LogRecord> records = mkt::ReadLogRecords(0, input, &used);
  if (used > input.size()) std::abort();
  auto book = std::make_unique<mkt::Gradebook>();
  mkt::UndoHistory history;
  book->SetRecorder(&history);
  mkt::ReplayLog(records, *book, history);
  for (const mkt::LogRecord& record : records) {
    if (record.type != 'H') continue;
    std::string again;
    mkt::AppendHistoryRecord(0, record.history, again);
    const std::vector<mkt::LogRecord> read = mkt::ReadLogRecords(0, again);
    if (read.size() != 1 || !(read[0].history == record.history)) std::abort();
  }
  // Undo and redo all the way through whatever was replayed.
  while (history.Undo(*book) >= 0) {
  }
  while (history.Redo(*book) >= 0) {
  }
  return 0;
}
