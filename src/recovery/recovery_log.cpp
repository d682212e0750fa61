/*
 * Turns undo history events into the bytes of the change log and back, and makes them happen again
 * on a class. Each append function reserves a head with Open, writes a type letter and its fields,
 * and lets Seal fill in length and checksum. ReadLogRecords takes records until one is cut short,
 * has a wrong checksum or does not parse, and ReplayLog applies them in order until one does not
 * fit. Writer and reader must agree field by field, and the sequence must be that of the copy the
 * log follows.
 */
#include "recovery/recovery_log.h"

#include <cstring>

#include "numbers/checksum.h"

namespace mkt {
namespace {

constexpr std::size_t kRecordHead = 12;  // length and checksum
// A length above 16 MiB is taken as damage and ends the log.
constexpr std::uint32_t kLongestRecord = 16u << 20;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  // The lowest byte goes first whatever the machine's own order: 300 in 4 bytes is 2C 01 00 00 in
  // hex.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Seeded with the copy's sequence, so a record left from an older copy in
// the same file never counts.
std::uint64_t Checksum(std::uint64_t sequence, std::string_view payload) {
  std::string seed;
  PutNumber(seed, sequence, 8);
  // The hash of the sequence's 8 bytes is the starting value for the payload's hash, so the same
  // payload has another checksum under another sequence.
  return Fnv1a64(payload, Fnv1a64(seed));
}

void PutText(std::string& out, const std::string& text) {
  // The length has one byte, so only the first 255 bytes of a longer text are kept.
  const std::size_t size = text.size() < 255 ? text.size() : 255;
  out += static_cast<char>(size);
  out.append(text, 0, size);
}

void PutChange(std::string& out, const Change& change) {
  out += static_cast<char>(change.kind);
  out += static_cast<char>(change.page);
  out += static_cast<char>(change.row);
  out += static_cast<char>(change.column);
  PutText(out, change.before);
  PutText(out, change.after);
}

// A stamp always takes 33 bytes, one for exists and four numbers of 8, even when the file does not
// exist; the reader counts on that.
void PutStamp(std::string& out, const FileStamp& stamp) {
  out += static_cast<char>(stamp.exists ? 1 : 0);
  PutNumber(out, stamp.device, 8);
  PutNumber(out, stamp.inode, 8);
  PutNumber(out, static_cast<std::uint64_t>(stamp.size), 8);
  PutNumber(out, static_cast<std::uint64_t>(stamp.modifiedNs), 8);
}

// The record's head goes in front of the payload built at out[start].
void Seal(std::string& out, std::size_t start, std::uint64_t sequence) {
  // The payload is a view into out, so the checksum must be taken before out is changed. The head
  // replaces exactly as many bytes as Open reserved, so the payload stays where it is.
  const std::string_view payload(out.data() + start + kRecordHead,
                                 out.size() - start - kRecordHead);
  std::string head;
  PutNumber(head, payload.size(), 4);
  PutNumber(head, Checksum(sequence, payload), 8);
  out.replace(start, kRecordHead, head);
}

// Returns where the record starts, which Seal needs. Whatever is appended between the two calls
// becomes that record's payload.
std::size_t Open(std::string& out) {
  const std::size_t start = out.size();
  out.append(kRecordHead, '\0');
  return start;
}

// Reads what PutNumber, PutText and PutChange wrote; false past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(std::uint64_t& value, int bytes) {
    // at_ never passes the end, so the subtraction cannot wrap; comparing at_ + bytes with the
    // size is not needed.
    if (bytes_.size() - at_ < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      // The cast to unsigned char comes first because a plain char may be negative, and widening
      // it would set all the higher bits.
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += static_cast<std::size_t>(bytes);
    return true;
  }
  bool Byte(std::uint8_t& value) {
    std::uint64_t wide = 0;
    if (!Number(wide, 1)) return false;
    value = static_cast<std::uint8_t>(wide);
    return true;
  }
  bool Text(std::string& text) {
    std::uint8_t size = 0;
    if (!Byte(size) || bytes_.size() - at_ < size) return false;
    text.assign(bytes_.substr(at_, size));
    at_ += size;
    return true;
  }
  bool ChangeOf(Change& change) {
    std::uint8_t kind = 0;
    if (!Byte(kind) || !Byte(change.page) || !Byte(change.row) || !Byte(change.column) ||
        !Text(change.before) || !Text(change.after)) {
      return false;
    }
    change.kind = static_cast<ChangeKind>(kind);
    // A change that leaves its text as it was is refused as damage. Swapping rows is exempt, as
    // its texts are not what it changes.
    return ChangeFits(change) &&
           (change.kind == ChangeKind::kSwapRows || change.before != change.after);
  }
  bool Stamp(FileStamp& stamp) {
    std::uint8_t exists = 0;
    std::uint64_t size = 0;
    std::uint64_t modified = 0;
    if (!Byte(exists) || exists > 1 || !Number(stamp.device, 8) || !Number(stamp.inode, 8) ||
        !Number(size, 8) || !Number(modified, 8)) {
      return false;
    }
    stamp.exists = exists == 1;
    stamp.size = static_cast<std::int64_t>(size);
    stamp.modifiedNs = static_cast<std::int64_t>(modified);
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

bool ReadHistory(Reader& in, HistoryData& history) {
  std::uint64_t steps = 0;
  std::uint64_t changes = 0;
  if (!in.Number(history.done, 8) || !in.Number(history.baseId, 8) ||
      !in.Number(history.savedId, 8) || !in.Number(history.nextId, 8) || !in.Number(steps, 4)) {
    return false;
  }
  // Each step takes at least 13 bytes, each change 6: a count beyond what
  // the record holds is damage, not a reason to reserve memory.
  if (steps > in.Left() / 13) return false;
  history.steps.resize(steps);
  for (HistoryStep& step : history.steps) {
    std::uint64_t first = 0;
    if (!in.Number(first, 4) || !in.Number(step.id, 8) || !in.Text(step.name)) return false;
    step.first = static_cast<std::uint32_t>(first);
  }
  if (!in.Number(changes, 4) || changes > in.Left() / 6) return false;
  history.changes.resize(changes);
  for (Change& change : history.changes) {
    if (!in.ChangeOf(change)) return false;
  }
  return true;
}

bool ReadPayload(std::string_view payload, LogRecord& record) {
  if (payload.empty()) return false;
  record.type = payload[0];
  Reader in(payload.substr(1));
  switch (record.type) {
    case 'c': {
      std::uint8_t flags = 0;
      if (!in.Byte(flags) || flags > 1 || !in.ChangeOf(record.event.change)) return false;
      record.event.kind = HistoryEventKind::kChange;
      record.event.newStep = flags == 1;
      break;
    }
    case 'u':
      record.event.kind = HistoryEventKind::kUndo;
      break;
    case 'r':
      record.event.kind = HistoryEventKind::kRedo;
      break;
    case 'n':
      record.event.kind = HistoryEventKind::kName;
      if (!in.Text(record.event.name)) return false;
      break;
    case 'H':
      if (!ReadHistory(in, record.history)) return false;
      break;
    case 'F':
      for (FileStamp& stamp : record.files) {
        if (!in.Stamp(stamp)) return false;
      }
      break;
    default:
      return false;
  }
  // Bytes left over mean that the payload is not what its type says, so the record is refused even
  // though its checksum was right.
  return in.AtEnd();
}

}  // namespace

void AppendLogRecords(std::uint64_t sequence, const std::vector<HistoryEvent>& events,
                      std::string& out) {
  for (const HistoryEvent& event : events) {
    const std::size_t start = Open(out);
    switch (event.kind) {
      // Changing "85" to "90" gives a payload of 12 bytes: type, step flag, four bytes for kind
      // and place, and two texts of 3 bytes each. With the head the record takes 24 bytes.
      case HistoryEventKind::kChange:
        out += 'c';
        out += static_cast<char>(event.newStep ? 1 : 0);
        PutChange(out, event.change);
        break;
      case HistoryEventKind::kUndo:
        out += 'u';
        break;
      case HistoryEventKind::kRedo:
        out += 'r';
        break;
      case HistoryEventKind::kName:
        out += 'n';
        PutText(out, event.name);
        break;
    }
    Seal(out, start, sequence);
  }
}

void AppendHistoryRecord(std::uint64_t sequence, const HistoryData& history, std::string& out) {
  const std::size_t start = Open(out);
  out += 'H';
  PutNumber(out, history.done, 8);
  PutNumber(out, history.baseId, 8);
  PutNumber(out, history.savedId, 8);
  PutNumber(out, history.nextId, 8);
  PutNumber(out, history.steps.size(), 4);
  for (const HistoryStep& step : history.steps) {
    PutNumber(out, step.first, 4);
    PutNumber(out, step.id, 8);
    PutText(out, step.name);
  }
  PutNumber(out, history.changes.size(), 4);
  for (const Change& change : history.changes) PutChange(out, change);
  Seal(out, start, sequence);
}

void AppendFilesRecord(std::uint64_t sequence, const ClassFileStamps& files, std::string& out) {
  const std::size_t start = Open(out);
  out += 'F';
  for (const FileStamp& stamp : files) PutStamp(out, stamp);
  Seal(out, start, sequence);
}

std::vector<LogRecord> ReadLogRecords(std::uint64_t sequence, std::string_view bytes,
                                      std::size_t* used) {
  std::vector<LogRecord> records;
  std::size_t at = 0;
  while (bytes.size() - at >= kRecordHead) {
    Reader head(bytes.substr(at, kRecordHead));
    std::uint64_t size = 0;
    std::uint64_t sum = 0;
    (void)head.Number(size, 4);
    (void)head.Number(sum, 8);
    // The length is checked against the bytes that remain before the payload is cut out, since
    // substr would quietly return a shorter one for a record that was not written to its end.
    if (size > kLongestRecord || bytes.size() - at - kRecordHead < size) break;
    const std::string_view payload = bytes.substr(at + kRecordHead, size);
    // This also ends the log at records of an earlier copy, whose checksums were seeded with
    // another sequence.
    if (Checksum(sequence, payload) != sum) break;
    LogRecord record;
    if (!ReadPayload(payload, record)) break;
    records.push_back(std::move(record));
    at += kRecordHead + size;
  }
  // Bytes up to here are whole records. An undo record, for example, moves at by 13: the head of
  // 12 and its type letter.
  if (used != nullptr) *used = at;
  return records;
}

// Stops at the first record that does not fit, because later ones build on it. The records before
// it stay applied, so a result below records.size() means that the class was brought only part of
// the way.
std::size_t ReplayLog(const std::vector<LogRecord>& records, Gradebook& book,
                      UndoHistory& history) {
  std::size_t done = 0;
  for (const LogRecord& record : records) {
    const HistoryEvent& event = record.event;
    if (record.type == 'H') {
      // A history may only come before everything else: restoring it after replayed changes would
      // put it out of step with the class. A files record counts as replayed too, so it must
      // follow the history.
      if (done != 0) break;
      // A history that does not hold together is left out; the class's
      // changes after it still count.
      (void)history.Restore(record.history);
    } else if (record.type == 'c') {
      const Change& change = event.change;
      // The text now in the class must be the one the change found when it was recorded. If the
      // class holds "85" and the record says "80" became "90", the log belongs to another state of
      // the class and replay ends.
      if (change.kind != ChangeKind::kSwapRows && book.TextOf(change) != change.before) break;
      // The open step is closed before the change is applied, so that the change starts a step of
      // its own; without the flag it joins the step before it, and one undo takes back both.
      if (event.newStep) history.EndAction();
      book.Apply(change, false);
    } else if (record.type == 'u') {
      // A negative result means that the history had nothing to undo, which the recorded session
      // did have, so the log no longer matches.
      if (history.Undo(book) < 0) break;
    } else if (record.type == 'r') {
      if (history.Redo(book) < 0) break;
    } else if (record.type == 'n') {
      history.NameStep(event.name);
    }  // 'F' changes nothing in the class
    ++done;
  }
  // Runs after an early stop as well, so the next change made to the class does not join the last
  // replayed step.
  history.EndAction();
  return done;
}

ClassFileStamps FilesKnownIn(const std::vector<LogRecord>& records) {
  // The first files record counts and later ones are ignored. Without one the stamps returned are
  // in their default state.
  for (const LogRecord& record : records) {
    if (record.type == 'F') return record.files;
  }
  return {};
}

}  // namespace mkt
