#pragma once
// What the program keeps about the recovery copy of the class in memory
// (recovery/recovery.h): the revisions of the class the copy's texts were
// made from, the texts themselves, and the open files of the copy.

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/file_lock.h"
#include "fileaccess/folder.h"
#include "fileaccess/rewritable_file.h"
#include "model/gradebook.h"

namespace mkt {

inline constexpr int kRecoverySlots = 3;

struct RecoveryState {
  RecoveryState() = default;
  RecoveryState(const RecoveryState&) = delete;
  RecoveryState& operator=(const RecoveryState&) = delete;

  // The Gradebook's revisions (model/gradebook.h) the texts below were made
  // at: the whole class's, each row's and the settings'; and the file name
  // the copy belongs to. The copy is written whenever the class's revision
  // differs from revision.
  std::uint64_t revision = 0;
  std::array<std::uint64_t, kRows + 1> rowRevision{};
  std::uint64_t settingsRevision = 0;
  std::string copiedFileName;
  // The ClassFile text, row by row with each row's hash, so a change costs
  // only its rows; the ColumnFile text; the pieces of a write.
  std::array<std::string, kRows + 1> rowText;
  std::array<std::uint64_t, kRows + 1> rowHash{};
  std::string columnText;
  std::uint64_t columnHash = 0;
  // The student ID side file's text when the class has IDs (else empty),
  // the copy's optional last section.
  std::string idsText;
  std::uint64_t idsHash = 0;
  std::vector<std::string_view> pieces;
  // What changed since the texts were last brought up to date (they are only
  // for a whole copy), and the printer device the ColumnFile text names.
  std::bitset<kRows + 1> staleRows;
  bool staleColumns = false;
  std::string copiedDevice;

  // The change log after the newest whole copy: its records and bytes, and
  // the bytes of the next records (kept, so appending allocates nothing).
  std::uint64_t logRecords = 0;
  std::uint64_t logBytes = 0;
  std::string logBuffer;
  bool wholeNeeded = true;  // the log cannot go on: the next write is a whole copy

  // The copy on disk: its name in the recovery folder (empty: none), the lock
  // that keeps other programs off it, and the slots it is written to in turn,
  // so the newest copy and the newest one flushed to the disk both stay whole
  // while the next one is written.
  std::string key;
  FileLock lock;
  std::array<RewritableFile, kRecoverySlots> slots;
  std::uint64_t sequence = 0;
  int latest = -1;  // slot of the newest copy
  int synced = -1;  // slot of the newest copy known to be on the disk
  bool folderSynced = false;

  bool unsynced = false;
  std::chrono::steady_clock::time_point firstUnsynced{};
  std::chrono::steady_clock::time_point lastWrite{};

  // The recovery folder as it was made or opened, held while a copy is kept
  // in it; and why no copy can be kept (0: one is kept), with what the
  // teacher was last told of it.
  Folder folder;
  int failure = 0;
  int told = 0;

  int writes = 0;  // whole copies and log records written, and flushes: for tests and measurements
  int wholeWrites = 0;
  int syncs = 0;
  std::uint64_t bytesWritten = 0;
};

}  // namespace mkt
