/*
 * Keeps the recovery copy's texts in step with the class while rebuilding only what changed.
 * TakeChanges compares the revisions held in RecoveryState with the Gradebook's and takes the new
 * ones over; UpdateCopyTexts then remakes the texts and hashes that its result names.
 * TakeClassForCopy starts afresh, with every row and the settings counted as changed.
 */
#include "recovery/recovery_changes.h"

#include "recovery/recovery_format.h"
#include "storage/class_format.h"
#include "storage/student_ids.h"

namespace mkt {

// Differences are reported once: the state takes over the new revisions here, so a caller that
// drops the result loses them and a second call finds nothing.
RecoveryChanges TakeChanges(RecoveryState& state, const Gradebook& now) {
  RecoveryChanges changes;
  if (state.revision == now.Revision()) return changes;
  state.revision = now.Revision();
  for (int row = 1; row <= kRows; ++row) {
    changes.rows[row] = state.rowRevision[row] != now.RowRevision(row);
    state.rowRevision[row] = now.RowRevision(row);
  }
  changes.columns = state.settingsRevision != now.SettingsRevision();
  state.settingsRevision = now.SettingsRevision();
  return changes;
}

namespace {

// The side file (IDs, marks, categories) goes in the copy's last section, and
// only when the class has something for it.
void UpdateCopyIds(RecoveryState& state, const Gradebook& now) {
  state.idsText = AnyStudentIds(now) || AnyTermData(now) ? StudentIdsText(now) : std::string();
  state.idsHash = HashOf(state.idsText).value;
}

}  // namespace

void UpdateCopyTexts(RecoveryState& state, const Gradebook& now, const std::string& printerDevice,
                     const RecoveryChanges& changes) {
  for (int row = 1; row <= kRows; ++row) {
    if (!changes.rows[row]) continue;
    state.rowText[row].clear();
    AppendClassFileRow(now, row, state.rowText[row]);
    state.rowHash[row] = HashOf(state.rowText[row]).value;
  }
  // The side file's text is made from the whole class and has no revision of its own, so a change
  // of either kind rebuilds it.
  if (changes.rows.any() || changes.columns) UpdateCopyIds(state, now);
  if (changes.columns) {
    state.columnText = ColumnFileText(now, printerDevice);
    state.columnHash = HashOf(state.columnText).value;
  }
}

void TakeClassForCopy(RecoveryState& state, const Gradebook& now, const std::string& classFileName,
                      const std::string& printerDevice) {
  state.revision = now.Revision();
  for (int row = 1; row <= kRows; ++row) state.rowRevision[row] = now.RowRevision(row);
  state.settingsRevision = now.SettingsRevision();
  state.copiedFileName = classFileName;
  state.copiedDevice = printerDevice;
  state.staleRows.reset();
  state.staleColumns = false;
  RecoveryChanges all;
  // This sets bit 0 as well, which does no harm because rows are counted from 1.
  all.rows.set();
  all.columns = true;
  UpdateCopyTexts(state, now, printerDevice, all);
}

}  // namespace mkt
