#pragma once
// What changed in the class since the recovery copy's texts were made, told
// by the Gradebook's revisions, and the texts brought up to it.

#include <bitset>
#include <string>

#include "model/gradebook.h"
#include "recovery/recovery_state.h"

namespace mkt {

// The rows whose names or cells changed, and whether the ColumnFile's part did.
struct RecoveryChanges {
  std::bitset<kRows + 1> rows;
  bool columns = false;
  bool Any() const { return rows.any() || columns; }
};

// What changed in now since the state's revisions, which become now's.
RecoveryChanges TakeChanges(RecoveryState& state, const Gradebook& now);
// Writes out again the ClassFile rows and the ColumnFile text that changed.
void UpdateCopyTexts(RecoveryState& state, const Gradebook& now, const std::string& printerDevice,
                     const RecoveryChanges& changes);
// The copy's texts made anew from the class, which counts as copied.
void TakeClassForCopy(RecoveryState& state, const Gradebook& now, const std::string& classFileName,
                      const std::string& printerDevice);

}  // namespace mkt
