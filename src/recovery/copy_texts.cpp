/*
 * Keeps the text and hash of each class row, of the column file and of the side file in step with
 * a Gradebook. Take sets the baseline and makes everything; NoteChanges then only compares
 * revisions and marks what is stale, and BringUpToDate remakes the marked texts. Between those
 * last two calls AddPieces and the hashes still describe the older class.
 */
#include "recovery/copy_texts.h"

#include "storage/class_format.h"
#include "storage/student_ids.h"

namespace mkt {

void CopyTexts::Take(const CopiedClass& now) {
  const Gradebook& book = now.book;
  revision_ = book.Revision();
  for (int row = 1; row <= kRows; ++row) rowRevision_[row] = book.RowRevision(row);
  settingsRevision_ = book.SettingsRevision();
  copiedFileName_ = now.classFileName;
  copiedDevice_ = now.printerDevice;
  staleRows_.reset();
  staleColumns_ = false;
  std::bitset<kRows + 1> all;
  all.set();
  MakeTexts(book, now.printerDevice, all, true);
}

CopyTexts::Look CopyTexts::NoteChanges(const CopiedClass& now) {
  const Gradebook& book = now.book;
  bool classChanged = false;
  // The class revision gates the rest: while it stands still, no row or settings revision is
  // looked at.
  if (revision_ != book.Revision()) {
    revision_ = book.Revision();
    for (int row = 1; row <= kRows; ++row) {
      if (rowRevision_[row] == book.RowRevision(row)) continue;
      rowRevision_[row] = book.RowRevision(row);
      // Marks pile up over looks: row 3 noted now and row 7 next time are both remade by one
      // BringUpToDate.
      staleRows_[row] = true;
      classChanged = true;
    }
    if (settingsRevision_ != book.SettingsRevision()) {
      settingsRevision_ = book.SettingsRevision();
      staleColumns_ = true;
      classChanged = true;
    }
  }
  Look look;
  look.renamed = copiedFileName_ != now.classFileName;
  if (look.renamed) copiedFileName_ = now.classFileName;
  // The device is compared but not stored here, so a changed one is reported at each look until
  // Take or BringUpToDate.
  look.changed = classChanged || look.renamed || DeviceDiffers(now.printerDevice);
  return look;
}

void CopyTexts::BringUpToDate(const CopiedClass& now) {
  MakeTexts(now.book, now.printerDevice, staleRows_,
            staleColumns_ || DeviceDiffers(now.printerDevice));
  staleRows_.reset();
  staleColumns_ = false;
  copiedDevice_ = now.printerDevice;
}

void CopyTexts::AddPieces(std::vector<std::string_view>& pieces) const {
  // The views point into this object's own strings, so they hold only until the texts are next
  // made.
  for (int row = 1; row <= kRows; ++row) pieces.push_back(rowText_[row]);
  pieces.push_back(columnText_);
  pieces.push_back(idsText_);
}

TextHash CopyTexts::ClassHash() const {
  TextHash hash;
  for (int row = 1; row <= kRows; ++row) hash = Joined(hash, rowHash_[row]);
  return hash;
}

void CopyTexts::MakeTexts(const Gradebook& now, const std::string& printerDevice,
                          const std::bitset<kRows + 1>& rows, bool columns) {
  for (int row = 1; row <= kRows; ++row) {
    if (!rows[row]) continue;
    rowText_[row].clear();
    AppendClassFileRow(now, row, rowText_[row]);
    rowHash_[row] = HashOf(rowText_[row]);
  }
  // The side file (IDs, marks, categories) goes in the copy's last section,
  // and only when the class has something for it.
  if (rows.any() || columns) {
    idsText_ = AnyStudentIds(now) || AnyTermData(now) ? StudentIdsText(now) : std::string();
    idsHash_ = HashOf(idsText_);
  }
  if (columns) {
    columnText_ = ColumnFileText(now, printerDevice);
    columnHash_ = HashOf(columnText_);
  }
}

}  // namespace mkt
