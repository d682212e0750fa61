#pragma once
// Numbers as text, both ways: the one reader of a number at the start of a
// text, the rounding rules, and the text forms real values take on the screen,
// in the class files and in the reports. Each form keeps the rounding of the
// place it is shown, so they differ on purpose:
//   RoundHalfEven     grade arithmetic, whole numbers read from the class
//                     files and window title centring: halves go to the even
//                     neighbour, as the program's arithmetic has always done.
//   half up on the decimal digits (StatisticsText, FileNumberText): what the
//                     user reads (85.25 shows 85.3) or what a file keeps must
//                     not depend on the value's binary form.
//   nearest on the binary value (WeightText, ReportNumberText): 15 or 7
//                     significant digits, where the binary value is the
//                     number as typed or computed.
//   floor             the whole percentage from points and the average
//                     column (grading/): a grade is not raised to the next
//                     whole number or letter it has not reached.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// The leading decimal number of a text: blanks skipped, optional sign, digits,
// optional point and fraction, optional exponent after E, e, D or d. A text
// that does not start with a number ("I", "") is 0. A number too large for a
// double reads as the largest finite double of its sign, so every result is
// finite.
double CellValue(const std::string& text);

// The leading decimal number of a text exactly, as CellValue reads it: digits
// times ten to the power, without trailing zeros in the digits (17.5 is 175
// and -1, 1E3 is 1 and 3, 0 and a text without a number are 0 and 0).
// Nothing when the number has more than 18 significant digits.
struct ExactDecimal {
  std::int64_t digits = 0;
  int power = 0;
};
std::optional<ExactDecimal> CellDecimal(const std::string& text);

// The leading whole number of a text of digits (blanks skipped, no sign), 0
// when it starts with no digit; stops growing past 100000.
int LeadingWholeNumber(const std::string& text);

// Nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5
// gives 4); infinities and NaN come back as they are.
double RoundHalfEven(double value);

// "###.#": five characters, right-aligned, one decimal rounded half up on the
// decimal digits; "*****" for what does not fit.
std::string StatisticsText(double value);

// A weight as the grade options editor shows it: up to 15 significant digits,
// no digit before the point below 1, a blank or "-" before and a blank after
// (" .25 ", " 8 ").
std::string WeightText(double weight);

// A real value as the class files write it: at most 16 significant digits
// (half up), no trailing zeros, no digit before the point below 1 (.25),
// exponent form with D beyond 16 digits either side of the point (1D+20).
std::string FileNumberText(double value);

// A single-precision value as the reports print it: a blank or "-", then up
// to seven significant digits, in E form (1.234568E+10) when the plain form
// would need more than seven digits.
std::string ReportNumberText(float value);

// A list of whole numbers from 1 to highest as the teacher types it: parts
// parted by commas, each a number or a range, blanks around them ("1-6, 9").
// The numbers ascending, each once (the empty text is the empty list); false,
// with the part that is none in problem.
bool ReadNumberList(std::string_view text, int highest, std::vector<int>& numbers,
                    std::string& problem);
// Ascending numbers back as such a list, a run of three or more as a range:
// "1-6,9".
std::string NumberListText(const std::vector<int>& numbers);

}  // namespace mkt
