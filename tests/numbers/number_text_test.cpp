/*
 * Pins the conversions between numbers and their text in both directions. CellValue and
 * LeadingWholeNumber read text that may be blank, cut short or out of range; RoundHalfEven rounds
 * a double; StatisticsText, WeightText, FileNumberText and ReportNumberText each write a number in
 * a layout of their own. The tests share no state and nearly all walk a table of input and
 * expected result, so a new case is normally one more row. One test instead derives its
 * expectations from the decimal expansion that snprintf prints.
 */
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace mkt {
namespace {

// Reading stops at the first character that can't continue the number, so "12abc" gives 12 and "1
// 2" gives 1. E and D, in either case, both start an exponent, but one without digits is dropped:
// "5E+" is 5. Text with no leading number is 0, not an error.
TEST(CellValueTest, ReadsTheLeadingNumber) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"", 0},          {"I", 0},
      {"abc", 0},       {"87", 87},
      {"  87", 87},     {"-5", -5},
      {"+5", 5},        {".5", 0.5},
      {"5.", 5},        {".", 0},
      {"-", 0},         {"1.5E2", 150},
      {"1.5e2", 150},   {"1D+20", 1e20},
      {"25d-1", 2.5},   {"5E", 5},
      {"5E+", 5},       {"5Dx", 5},
      {"12abc", 12},    {"1 2", 1},
      {"0.0001", 1e-4}, {"74.28571", 74.28571},
      {"1E-400", 0},    {"007", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CellValue(c.text), c.value) << '"' << c.text << '"';
}

// Out-of-range input is clamped to the largest finite double with its sign kept, so no infinity
// comes out of a cell.
TEST(CellValueTest, StaysFiniteAndInsideTheText) {
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(CellValue("1E400"), largest);
  EXPECT_EQ(CellValue("-9D99999999999999999999"), -largest);
  EXPECT_EQ(CellValue(std::string(5000, '9')), largest);
  // A long run of digits still rounds as a whole: 0.5 followed by 1200 zeros and a 1.
  EXPECT_DOUBLE_EQ(CellValue("0.5" + std::string(1200, '0') + "1"), 0.5);
  // A 1 with 900 zeros is far past the range of a double on its own. The exponent has to be
  // combined with the digit count before any clamping: 900 - 900 leaves 1.
  EXPECT_DOUBLE_EQ(CellValue("1" + std::string(900, '0') + "E-900"), 1.0);
  // A text cut right after its exponent letter or sign must not be read beyond.
  const std::string buffer = "5E+7";
  EXPECT_EQ(CellValue(buffer.substr(0, 2)), 5);
  EXPECT_EQ(CellValue(buffer.substr(0, 3)), 5);
}

// Unlike CellValue this takes no sign, so "-3" is 0, and it caps the result at 999999, which keeps
// a long run of digits from overflowing the int.
TEST(LeadingWholeNumberTest, DigitsAfterBlanks) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {{"12", 12}, {"  7-", 7},           {"07", 7}, {"", 0}, {"x1", 0},
                        {"-3", 0},  {"9999999999", 999999}};
  for (const Case& c : cases) EXPECT_EQ(LeadingWholeNumber(c.text), c.value) << c.text;
}

// A tie goes to the even side, 89.5 up to 90 but 88.5 down to 88. EXPECT_EQ treats -0 and 0 as
// equal, so the row for -0.4 doesn't check the sign of the zero.
TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    double rounded;
  };
  const Case cases[] = {{89.5, 90}, {88.5, 88}, {2.5, 2},   {-2.5, -2},    {-3.5, -4},
                        {0.49, 0},  {1.51, 2},  {-0.4, -0}, {1e300, 1e300}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity())));
}

// The result is five characters wide with one decimal, and asterisks stand for whatever doesn't
// fit: 999.96 would round to 1000.0, six characters. Infinity and NaN give asterisks too. The last
// row guards against rounding twice: 1.2499999986 taken first to 1.25 would end as 1.3.
TEST(StatisticsTextTest, RoundsOnDecimalDigitsAndNeverOverflows) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{85.25, " 85.3"}, {0, "  0.0"},           {80, " 80.0"},        {99.95, "100.0"},
               {999.9, "999.9"}, {999.96, "*****"},      {1234.5, "*****"},    {-5, " -5.0"},
               {10, " 10.0"},    {74.28571, " 74.3"},    {1.0 / 0.0, "*****"}, {0.0 / 0.0, "*****"},
               {1e300, "*****"}, {1.2499999986, "  1.2"}};
  for (const Case& c : cases) EXPECT_EQ(StatisticsText(c.value), c.text) << c.value;
}

// Beside every hundredth and every half hundredth, and a step either side of
// it, the text is what the exact decimal expansion rounds to.
TEST(StatisticsTextTest, AgreesWithTheExactExpansionBesideEveryBoundary) {
  // The step of 37 shares no factor with 100, so the samples run through every pair of final
  // digits between about -1000 and 1000 without trying each hundredth.
  for (int k = -99999; k <= 99999; k += 37) {
    for (double base : {k / 100.0, (k + 0.5) / 100.0}) {
      for (double value : {base, std::nextafter(base, 1e9), std::nextafter(base, -1e9),
                           static_cast<double>(static_cast<float>(base))}) {
        char digits[128];
        std::snprintf(digits, sizeof digits, "%.60f", std::fabs(value));
        const char* point = std::strchr(digits, '.');
        // Rounds the magnitude half up from the printed digits: 85.25 gives 850 + 2 + 1 = 853
        // tenths. The second decimal alone decides, since later digits can't move the value across
        // the half.
        long long tenths = std::atoll(digits) * 10 + (point[1] - '0') + (point[2] >= '5');
        std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        // The sign goes on after rounding, so -0.04 is expected as "0.0" and not "-0.0". It also
        // counts towards the width: "-100.0" is six characters and becomes asterisks.
        if (value < 0 && text != "0.0") text = "-" + text;
        if (text.size() > 5) text = "*****";
        ASSERT_EQ(StatisticsText(value), std::string(5 - text.size(), ' ') + text) << value;
      }
    }
  }
}

// The first column is the sign's place, blank or minus, and a blank follows the number.
TEST(WeightTextTest, NoZeroBeforeThePoint) {
  EXPECT_EQ(WeightText(0.25), " .25 ");
  EXPECT_EQ(WeightText(8), " 8 ");
  EXPECT_EQ(WeightText(1.5), " 1.5 ");
  EXPECT_EQ(WeightText(-0.5), "-.5 ");
}

// At most 16 significant digits are written. Plain notation is used while 16 digits or 16 decimals
// are enough; otherwise a D exponent follows, so 1e-16 is written out but 1.5e-16, needing 17
// decimals, is not. Infinity is written as the largest double.
TEST(FileNumberTextTest, WritesRealsAsTheClassFilesDo) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.25, ".25"},
      {0.5, ".5"},
      {1, "1"},
      {8, "8"},
      {1.5, "1.5"},
      {-0.5, "-.5"},
      {-2, "-2"},
      {0, "0"},
      {0.1, ".1"},
      {1.0 / 3, ".3333333333333333"},
      {2.0 / 3, ".6666666666666666"},  // digit 17 of the exact value is 2
      {0.87 * 3, "2.61"},              // the binary error lies beyond 16 digits
      {123.456, "123.456"},
      {1e15, "1000000000000000"},
      {9999999999999998, "9999999999999998"},
      {1e16, "1D+16"},
      {1e20, "1D+20"},
      {1.5e20, "1.5D+20"},
      {-1e20, "-1D+20"},
      {99999999999999999.0, "1D+17"},
      {1e-16, ".0000000000000001"},
      {1.5e-16, "1.5D-16"},
      {1e-17, "1D-17"},
      {1e-100, "1D-100"},
      {0.00001234, ".00001234"},
      {std::numeric_limits<double>::max(), "1.797693134862316D+308"},
      {std::numeric_limits<double>::infinity(), "1.797693134862316D+308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458412465D-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNumberText(c.value), c.text) << c.value;
}

TEST(FileNumberTextTest, RoundsTheSixteenthDigitHalfUp) {
  // Exact in binary, so the first dropped digit is exactly 5: half up, not half even.
  EXPECT_EQ(FileNumberText(1234567890123456.5), "1234567890123457");
  // Rounding works on the magnitude, so a negative half moves away from zero.
  EXPECT_EQ(FileNumberText(-1234567890123456.5), "-1234567890123457");
  // The double nearest 1.0000000000000125 lies below it: the dropped digit is a 4.
  EXPECT_EQ(FileNumberText(1.0000000000000125), "1.000000000000012");
  EXPECT_EQ(FileNumberText(0.9999999999999999), ".9999999999999999");
  // Doubles just below 10 lie about 1.8e-15 apart, so this literal is already exactly 10 when it
  // is passed in.
  EXPECT_EQ(FileNumberText(9.9999999999999995), "10");
}

// Takes a float and keeps seven significant digits after a sign column. A value needing more than
// seven decimals turns to an exponent of at least two digits: 1e-7 stays plain, 1.5e-7 does not.
// The literal 9999999.6f is already 10000000 as a float, eight digits, hence "1E+07".
TEST(ReportNumberTextTest, SevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {85.5f, " 85.5"},
      {static_cast<float>(260 / 3.5), " 74.28571"},
      {800 / 8.25f, " 96.9697"},
      {100, " 100"},
      {0, " 0"},
      {0.5f, " .5"},
      {1.0f / 3, " .3333333"},
      {-2.5f, "-2.5"},
      {6, " 6"},
      {1234567, " 1234567"},
      {9999999.6f, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {0.0001f, " .0001"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {-1e-8f, "-1E-08"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportNumberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace mkt
