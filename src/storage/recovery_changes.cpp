#include "storage/recovery_changes.h"

#include "storage/class_format.h"
#include "storage/recovery_format.h"

namespace mkt {
namespace {

template <typename T>
bool Differed(T& kept, const T& now) {
  if (kept == now) return false;
  kept = now;
  return true;
}

bool CellsDiffered(Gradebook& kept, const Gradebook& now, int page, int row) {
  bool differed = false;
  for (int column = 1; column <= kColumns; ++column) {
    differed |= Differed(kept.gradeCell[page][row][column], now.gradeCell[page][row][column]);
    differed |= Differed(kept.pointsCell[page][row][column], now.pointsCell[page][row][column]);
  }
  return differed;
}

}  // namespace

// Every wait looks at the names, the column settings, the averages and the
// cells on the screen; the rest of the class only when those show a change
// beyond the cells on the screen: more than one row's names, a column setting,
// the average of a row off the screen or of a grade number off the page. A
// grade is typed only on the screen, and whatever changes cells elsewhere
// (Alphabetize, New File, a load starts the copy anew) changes those too.
// Looking at the whole class at each key would cost it tens of microseconds
// of cold memory.
RecoveryChanges TakeChanges(RecoveryState& state, const Gradebook& now, const GridPosition& grid,
                            bool everyCell) {
  Gradebook& kept = state.copied;
  RecoveryChanges changes;
  for (int row = 1; row <= kRows; ++row) {
    bool differed = Differed(kept.roster.lastName[row], now.roster.lastName[row]);
    differed |= Differed(kept.roster.firstName[row], now.roster.firstName[row]);
    changes.rows[row] = differed;
  }
  for (int number = 1; number <= kGradeNumbers; ++number) {
    GradeColumn& column = kept.gradeColumn[number];
    const GradeColumn& nowColumn = now.gradeColumn[number];
    changes.columns |= Differed(column.weight, nowColumn.weight);
    changes.columns |= Differed(column.description, nowColumn.description);
    changes.columns |= Differed(column.scoreType, nowColumn.scoreType);
    changes.columns |= Differed(column.statisticsOn, nowColumn.statisticsOn);
    changes.columns |= Differed(column.pointsPossible, nowColumn.pointsPossible);
  }
  changes.columns |= Differed(kept.pageFlag, now.pageFlag);
  changes.columns |= Differed(kept.gradeDisplay, now.gradeDisplay);
  const int page = grid.page >= 1 && grid.page <= kPages ? grid.page : 1;
  const int top = grid.topRow >= 0 && grid.topRow <= kRows - 20 ? grid.topRow : 0;
  bool wide = everyCell || changes.columns || changes.rows.count() > 1;
  for (int row = 1; row <= kRows; ++row) {
    const bool shown = row > top && row <= top + 20;
    wide |= Differed(kept.studentAverage[row], now.studentAverage[row]) && !shown;
  }
  for (int number = 1; number <= kGradeNumbers; ++number) {
    const bool onPage = (number - 1) / kColumns + 1 == page;
    wide |= Differed(kept.classAverage[number], now.classAverage[number]) && !onPage;
  }
  for (int other = 1; other <= kPages; ++other) {
    for (int row = 1; row <= kRows; ++row) {
      if (!wide && (other != page || row <= top || row > top + 20)) continue;
      if (CellsDiffered(kept, now, other, row)) changes.rows[row] = true;
    }
  }
  return changes;
}

// Brings the texts of the copy up to the class as copied.
void UpdateCopyTexts(Program& program, const RecoveryChanges& changes) {
  RecoveryState& state = program.recovery;
  for (int row = 1; row <= kRows; ++row) {
    if (!changes.rows[row]) continue;
    state.rowText[row].clear();
    AppendClassFileRow(state.copied, row, state.rowText[row]);
    state.rowHash[row] = HashOf(state.rowText[row]).value;
  }
  if (changes.columns) {
    state.columnText = ColumnFileText(state.copied, program.settings.printerDevice);
    state.columnHash = HashOf(state.columnText).value;
  }
}

void TakeClassForCopy(Program& program) {
  RecoveryState& state = program.recovery;
  state.copied = program.book;
  state.copiedFileName = program.currentFileName;
  RecoveryChanges all;
  all.rows.set();
  all.columns = true;
  UpdateCopyTexts(program, all);
}

}  // namespace mkt
