#pragma once
// How long each text the teacher types may be, written once: the prompts and
// fields take no more, the class files read no more, the command line's
// roster refuses more.

namespace mkt {

inline constexpr int kNameLength = 15;           // a last name or a first name
inline constexpr int kDescriptionLength = 20;    // a grade column's description
inline constexpr int kGradeLength = 4;           // a grade or points as typed in a cell
inline constexpr int kPointsPossibleLength = 3;  // "1" to "999"
inline constexpr int kSubjectLength = 8;         // a subject folder's name
inline constexpr int kClassNameLength = 8;       // a class name, without its extension
inline constexpr int kCategoryNameLength = 15;   // a grade category's name
inline constexpr int kTypedIdLength = 20;        // a student ID typed by hand
inline constexpr int kTypedEmailLength = 60;     // an e-mail address typed by hand

}  // namespace mkt
