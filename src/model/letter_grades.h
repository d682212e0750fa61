#pragma once
// The letter scale, written once: the percentage a letter typed in a Letter
// Grade column is stored as, and the band of percentages each letter stands
// for when grades and averages are shown as letters.

#include <array>
#include <limits>
#include <string_view>

namespace mkt {

struct LetterGrade {
  std::string_view letter;
  std::string_view stored;  // the cell text a typed letter becomes
  double below;             // the band: percentages under this (and over the band before)
};

// From the lowest band up; "A" has no upper limit.
inline constexpr std::array<LetterGrade, 5> kLetterGrades{{
    {"F", "55", 60},
    {"D", "65", 70},
    {"C", "75", 80},
    {"B", "85", 90},
    {"A", "95", std::numeric_limits<double>::infinity()},
}};

// "I" (incomplete) is typed and stored as it is and shown as "I".
inline constexpr std::string_view kIncomplete = "I";

// An excused cell is typed as "X" (or "x") alone, holds no grade, and shows,
// prints and exports as "EX".
inline constexpr std::string_view kExcusedEntry = "X";
inline constexpr std::string_view kExcusedText = "EX";
// A withdrawn student's average, on the grid, on paper and in the export.
inline constexpr std::string_view kWithdrawnText = "W";

}  // namespace mkt
