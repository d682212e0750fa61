#pragma once
// The three score types of a grade column, each written once: the code the
// ColumnFile stores, the name the older ColumnFile layout stores, the text of
// the grade options editor, the name in a CSV heading and the tag on the
// status line of the main screen.

#include <array>
#include <cstdint>
#include <string_view>

#include "model/gradebook.h"

namespace mkt {

struct ScoreTypeInfo {
  std::int16_t code;  // a ScoreType; 0 for none
  std::string_view columnFileText;
  std::string_view editorText;
  std::string_view csvName;
  std::string_view screenTag;
};

// In the order the grade options editor's space bar steps through them.
inline constexpr std::array<ScoreTypeInfo, 3> kScoreTypes{{
    {kPercentageCorrect, "Percentage Correct", "Percentage Correct", "Percent", "%"},
    {kPointsCorrect, "Points Correct", "Points Correct", "Points", "P+"},
    {kLetterGrade, "Letter Grade", "Letter Grade", "Letter", "L"},
}};

// A code no score type has (an older file's unknown name reads as this).
inline constexpr std::int16_t kUnknownScoreType = 99;

// What a stored code of no score type shows: nothing.
inline constexpr ScoreTypeInfo kNoScoreType{0, "", "", "", ""};

// The record of a stored code; kNoScoreType for a code of none.
constexpr const ScoreTypeInfo& ScoreTypeOf(int code) {
  for (const ScoreTypeInfo& type : kScoreTypes) {
    if (type.code == code) return type;
  }
  return kNoScoreType;
}

// The score type after this one, the first after the last (and after a code
// of none).
constexpr std::int16_t NextScoreType(int code) {
  for (std::size_t i = 0; i + 1 < kScoreTypes.size(); ++i) {
    if (kScoreTypes[i].code == code) return kScoreTypes[i + 1].code;
  }
  return kScoreTypes[0].code;
}

// The code for a name of the older ColumnFile layout; kUnknownScoreType for
// any other text.
constexpr std::int16_t ScoreTypeFromColumnFileText(std::string_view text) {
  for (const ScoreTypeInfo& type : kScoreTypes) {
    if (type.columnFileText == text) return type.code;
  }
  return kUnknownScoreType;
}

}  // namespace mkt
