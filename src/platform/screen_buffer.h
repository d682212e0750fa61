#pragma once
// The 80 x 25 "display memory": one character byte (code page 437) and one
// attribute byte per cell, row by row, character before attribute. It keeps
// which rows changed since the display last took them, so a flush looks at
// those rows alone.

#include <array>
#include <cstdint>
#include <cstring>

namespace mkt {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
inline constexpr int kScreenBytes = kScreenCells * 2;
inline constexpr int kRowBytes = kScreenColumns * 2;
// A set of rows: bit r for the 0-based row r.
using RowSet = std::uint32_t;
inline constexpr RowSet kAllRows = (RowSet{1} << kScreenRows) - 1;

// A whole-screen copy: exactly the 4000 bytes of the cells, nothing else.
using ScreenSave = std::array<std::uint8_t, kScreenBytes>;

class ScreenBuffer {
 public:
  // Cell index from 1-based row and column.
  static constexpr int Index(int row, int column) {
    return (row - 1) * kScreenColumns + (column - 1);
  }
  std::uint8_t Char(int cell) const { return bytes_[cell * 2]; }
  std::uint8_t Attr(int cell) const { return bytes_[cell * 2 + 1]; }
  void Set(int cell, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* at = &bytes_[cell * 2];
    if (at[0] == ch && at[1] == attr) return;
    at[0] = ch;
    at[1] = attr;
    changedRows_ |= RowSet{1} << (cell / kScreenColumns);
  }

  const ScreenSave& Bytes() const { return bytes_; }
  // The 160 bytes of the 0-based row.
  const std::uint8_t* RowBytes(int row) const { return &bytes_[row * kRowBytes]; }
  void Load(const ScreenSave& save) {
    for (int row = 0; row < kScreenRows; ++row) {
      if (std::memcmp(RowBytes(row), &save[row * kRowBytes], kRowBytes) != 0) {
        changedRows_ |= RowSet{1} << row;
      }
    }
    bytes_ = save;
  }

  // Rows that may differ from what the display was last sent: a row is in it
  // once any of its cells took a new value, until the display takes the set.
  RowSet ChangedRows() const { return changedRows_; }
  RowSet TakeChangedRows() {
    const RowSet rows = changedRows_;
    changedRows_ = 0;
    return rows;
  }

 private:
  ScreenSave bytes_{};
  RowSet changedRows_ = kAllRows;
};

}  // namespace mkt
