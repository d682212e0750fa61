#pragma once
// The texts a whole recovery copy is made of (the ClassFile row by row, the
// ColumnFile, the student IDs), kept beside the class and made again only
// where the Gradebook's revisions say the class changed, so a change costs
// only its rows.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/gradebook.h"
#include "model/undo_history.h"
#include "numbers/checksum.h"
#include "storage/class_files.h"

namespace mkt {

// The class a copy is made of and where it is filed.
struct CopiedClass {
  const Gradebook& book;
  const std::string& startFolder;
  const std::string& classFileName;  // full path; empty for a class never saved
  const std::string& printerDevice;
  UndoHistory& history;  // its events are the log's records
  // The class's files as the program last read or wrote them, kept in the
  // copy so a class brought back from it still knows them.
  const ClassFileStamps& filesKnown;
};

class CopyTexts {
 public:
  // The class in now counts as copied: every text made anew.
  void Take(const CopiedClass& now);
  // Notes what changed in now since the last look. changed: the class, its
  // printer device or its file name; renamed: the file name.
  struct Look {
    bool changed = false;
    bool renamed = false;
  };
  Look NoteChanges(const CopiedClass& now);
  // The texts the changes noted since made again, for a whole copy.
  void BringUpToDate(const CopiedClass& now);
  bool DeviceDiffers(const std::string& printerDevice) const {
    return printerDevice != copiedDevice_;
  }

  // Each row's text, the ColumnFile's and the IDs', in the copy's order.
  void AddPieces(std::vector<std::string_view>& pieces) const;
  TextHash ClassHash() const;
  TextHash ColumnHash() const { return columnHash_; }
  TextHash IdsHash() const { return idsHash_; }

 private:
  void MakeTexts(const Gradebook& now, const std::string& printerDevice,
                 const std::bitset<kRows + 1>& rows, bool columns);

  // The Gradebook's revisions (model/gradebook.h) last looked at: the whole
  // class's, each row's and the settings'; and the file name and device.
  std::uint64_t revision_ = 0;
  std::array<std::uint64_t, kRows + 1> rowRevision_{};
  std::uint64_t settingsRevision_ = 0;
  std::string copiedFileName_;
  std::string copiedDevice_;
  // What changed since the texts were last made.
  std::bitset<kRows + 1> staleRows_;
  bool staleColumns_ = false;
  // The texts and their hashes. The IDs are empty when the class has none.
  std::array<std::string, kRows + 1> rowText_;
  std::array<TextHash, kRows + 1> rowHash_{};
  std::string columnText_;
  TextHash columnHash_;
  std::string idsText_;
  TextHash idsHash_;
};

}  // namespace mkt
