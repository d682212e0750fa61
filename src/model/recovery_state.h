#pragma once
// What the program keeps about the recovery copy of the class in memory
// (files/recovery.h): the class as the copy holds it, to tell cheaply whether
// the class has changed since, and the open files of the copy.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/file_lock.h"
#include "fileaccess/rewritable_file.h"
#include "model/gradebook.h"
#include "platform/console.h"

namespace mkt {

inline constexpr int kRecoverySlots = 3;

struct RecoveryState {
  RecoveryState() = default;
  RecoveryState(const RecoveryState&) = delete;
  RecoveryState& operator=(const RecoveryState&) = delete;
  // The console must not call into a program that is gone.
  ~RecoveryState() {
    if (console != nullptr) console->SetBeforeWait({});
  }

  Console* console = nullptr;  // whose waits keep the copy current; null until started

  // The class as the copy on disk holds it (or, with no copy, as last loaded,
  // saved or started with), and the file name it belongs to.
  Gradebook copied;
  std::string copiedFileName;
  // The ClassFile text of copied, row by row with each row's hash, so a
  // change costs only its rows; the ColumnFile text; the pieces of a write.
  std::array<std::string, kRows + 1> rowText;
  std::array<std::uint64_t, kRows + 1> rowHash{};
  std::string columnText;
  std::uint64_t columnHash = 0;
  std::vector<std::string_view> pieces;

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

  // Keys handed to cell entry (menu keys are not counted), which may change
  // cells anywhere in the class (a grade typed, then the page turned in the
  // same burst): after such keys the pause compares every cell, not only
  // those on the screen.
  std::uint64_t keysThatMayChange = 0;
  std::uint64_t keysLookedAt = 0;
  bool everyCellDue = false;

  int writes = 0;  // copies written and flushed: for tests and measurements
  int syncs = 0;
};

}  // namespace mkt
