#pragma once
// The recovery copy's change log: after the whole copy in a slot
// (recovery/recovery_format.h) come records, each appended before the screen
// shows what it holds. A record is its payload's length (4 bytes), a
// checksum of the payload seeded with the copy's sequence (8 bytes), so a
// record left over from an older copy in the same file never counts, then
// the payload:
//   'H' the undo history as it stood when the whole copy was written
//   'c' one change (the first of a new step or not), its field, text before and after
//   'u' / 'r' an undo / a redo
//   'n' the name of the open step
//   'F' the class's ClassFile and ColumnFile as the program knew them when
//       the copy began (their stamps: whether each exists, its device, inode,
//       size and time), after the history record; a copy without it knows
//       none
// Numbers are little-endian; texts are a length byte and the bytes. A record
// cut short or damaged ends the log there: it and all after it are dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/gradebook.h"
#include "model/undo_history.h"
#include "storage/class_files.h"

namespace mkt {

// Appends the records of the events, or of the whole history, to out.
void AppendLogRecords(std::uint64_t sequence, const std::vector<HistoryEvent>& events,
                      std::string& out);
void AppendHistoryRecord(std::uint64_t sequence, const HistoryData& history, std::string& out);
void AppendFilesRecord(std::uint64_t sequence, const ClassFileStamps& files, std::string& out);

struct LogRecord {
  char type = 0;  // 'H', 'c', 'u', 'r', 'n' or 'F'
  HistoryEvent event;
  HistoryData history;
  ClassFileStamps files{};
};
// The whole, undamaged records at the start of bytes, in order. used (when
// given) is the bytes they take.
std::vector<LogRecord> ReadLogRecords(std::uint64_t sequence, std::string_view bytes,
                                      std::size_t* used = nullptr);

// Makes the records happen again on book, whose recorder is history (the
// history record first, each change checked against the text it changed):
// the number of records replayed; a record that does not fit the class ends it.
std::size_t ReplayLog(const std::vector<LogRecord>& records, Gradebook& book, UndoHistory& history);
// The class's files the records name; none known without a files record.
ClassFileStamps FilesKnownIn(const std::vector<LogRecord>& records);

}  // namespace mkt
