#pragma once
// The 80 x 25 "display memory": one character byte (code page 437) and one
// attribute byte per cell, row by row, character before attribute.

#include <array>
#include <cstdint>

namespace mkt {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
inline constexpr int kScreenBytes = kScreenCells * 2;

// A whole-screen copy: exactly the 4000 bytes of the cells, nothing else.
using ScreenSave = std::array<std::uint8_t, kScreenBytes>;

struct ScreenBuffer {
  ScreenSave bytes{};

  // Cell index from 1-based row and column.
  static constexpr int Index(int row, int column) {
    return (row - 1) * kScreenColumns + (column - 1);
  }
  std::uint8_t Char(int cell) const { return bytes[cell * 2]; }
  std::uint8_t Attr(int cell) const { return bytes[cell * 2 + 1]; }
  void Set(int cell, std::uint8_t ch, std::uint8_t attr) {
    bytes[cell * 2] = ch;
    bytes[cell * 2 + 1] = attr;
  }
};

}  // namespace mkt
