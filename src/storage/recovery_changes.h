#pragma once
// What changed in the class since the recovery copy was written, found
// cheaply enough to look at every wait, and the copy's texts brought up to it.

#include <bitset>

#include "model/program.h"

namespace mkt {

// The rows whose names or cells differed, and whether the ColumnFile's part did.
struct RecoveryChanges {
  std::bitset<kRows + 1> rows;
  bool columns = false;
  bool Any() const { return rows.any() || columns; }
};

// Makes the class as copied (state.copied) equal to now and tells what differed;
// every cell is compared when everyCell is set, else as the function explains.
RecoveryChanges TakeChanges(RecoveryState& state, const Gradebook& now, const GridPosition& grid,
                            bool everyCell = false);
// Writes out again the ClassFile rows and the ColumnFile text that changed.
void UpdateCopyTexts(Program& program, const RecoveryChanges& changes);
// The class in memory becomes the class as copied, texts and all.
void TakeClassForCopy(Program& program);

}  // namespace mkt
