#pragma once
// One change to the class's stored data, as the Gradebook's Set, Swap and
// Clear functions make it: which field, its text before and after. The undo
// history keeps them, the recovery copy's change log writes them.

#include <cstdint>
#include <string>

namespace mkt {

enum class ChangeKind : std::uint8_t {
  kLastName = 1,
  kFirstName,
  kGrade,
  kPoints,
  kColumn,  // a grade column's settings, as ColumnSettingsText gives them
  kPageFlag,
  kGradeDisplay,
  kSwapRows,  // rows row and column exchanged whole; no texts
  kStudentId,
  kEmail,
  kExcused,    // a grade cell's excused mark: "0" or "1"
  kWithdrawn,  // a student's withdrawn mark: "0" or "1"
  kCategory,   // a grade category (its index in column), as CategoryText gives it
};
inline constexpr int kLastChangeKind = static_cast<int>(ChangeKind::kCategory);

struct Change {
  ChangeKind kind = ChangeKind::kLastName;
  std::uint8_t page = 0;  // of a cell or a page flag
  std::uint8_t row = 0;   // of a name or a cell; the first row of a swap
  // of a cell; the grade number of kColumn; the second row of a swap; the
  // index of kCategory
  std::uint8_t column = 0;
  std::string before;
  std::string after;

  bool operator==(const Change&) const = default;
};

// Told of every real change to a Gradebook it is attached to, before the
// change is made, and of the class being replaced whole.
class ChangeRecorder {
 public:
  virtual void Record(const Change& change) = 0;
  virtual void ClassReplaced() = 0;

 protected:
  ~ChangeRecorder() = default;
};

// True when the change's numbers name a field of the class (rows 1..40,
// pages 1..6, columns 1..8, grade numbers 1..48, categories 1..8) and its
// texts fit it.
bool ChangeFits(const Change& change);

}  // namespace mkt
