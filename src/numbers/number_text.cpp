#include "numbers/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace mkt {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Beyond this many significant digits only "was anything non-zero dropped"
// matters for rounding; a sticky 1 keeps that information.
constexpr std::size_t kMaxSignificantDigits = 800;

// Decimal magnitudes past these bounds are certainly outside a double.
constexpr long long kExponentLimit = 100000;

constexpr int kFileDigits = 16;
constexpr int kReportDigits = 7;

// Cuts digits to their first keep, adding one to the last kept when the first
// dropped digit is 5 or more. True when the carry ran past the first digit
// (999.96 to 1000.0): the digits are then one longer, led by "1".
bool KeepDigitsHalfUp(std::string& digits, std::size_t keep) {
  const bool roundUp = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep);
  if (!roundUp) return false;
  std::size_t at = keep;
  while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
  if (at > 0) {
    ++digits[at - 1];
    return false;
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// Skips leading blanks and an optional sign; true for a minus.
bool ReadSign(const std::string& text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
  return false;
}

// The digits of a number without its leading zeros, and the power of ten of
// the last digit kept. Empty digits: no number, or only zeros.
struct SignificantDigits {
  std::string digits;
  long long scale = 0;
};

// Reads the digits and the fraction after an optional point.
SignificantDigits ReadSignificantDigits(const std::string& text, std::size_t& pos) {
  SignificantDigits number;
  bool dropped = false;
  auto take = [&](char c, bool fraction) {
    if (number.digits.empty() && c == '0') {
      if (fraction) --number.scale;
      return;
    }
    if (number.digits.size() < kMaxSignificantDigits) {
      number.digits.push_back(c);
      if (fraction) --number.scale;
    } else {
      if (c != '0') dropped = true;
      if (!fraction) ++number.scale;
    }
  };
  while (pos < text.size() && IsDigit(text[pos])) take(text[pos++], false);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) take(text[pos++], true);
  }
  if (dropped) {
    number.digits.push_back('1');
    --number.scale;
  }
  return number;
}

// An exponent after E, e, D or d counts only when at least one digit follows
// the letter (and its sign).
long long ReadExponent(const std::string& text, std::size_t pos) {
  const std::size_t size = text.size();
  if (pos >= size ||
      !(text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    return 0;
  }
  std::size_t at = pos + 1;
  bool negative = false;
  if (at < size && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  long long exponent = 0;
  while (at < size && IsDigit(text[at])) {
    if (exponent < kExponentLimit) exponent = exponent * 10 + (text[at] - '0');
    ++at;
  }
  return negative ? -exponent : exponent;
}

// The nearest double, clamped to the largest finite one; far too small is 0.
double DecimalToDouble(const SignificantDigits& number, long long exponent) {
  const long long lastPower = number.scale + exponent;
  const long long magnitude = lastPower + static_cast<long long>(number.digits.size()) - 1;
  const double largest = std::numeric_limits<double>::max();
  if (magnitude > 400) return largest;
  if (magnitude < -400) return 0.0;
  const std::string scientific = number.digits + "e" + std::to_string(lastPower);
  double value = 0;
  auto [end, error] =
      std::from_chars(scientific.data(), scientific.data() + scientific.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) return magnitude > 0 ? largest : 0.0;
  if (error != std::errc()) return 0.0;
  return std::isinf(value) ? largest : value;
}

}  // namespace

double CellValue(const std::string& text) {
  std::size_t pos = 0;
  const bool negative = ReadSign(text, pos);
  SignificantDigits number = ReadSignificantDigits(text, pos);
  if (number.digits.empty()) return 0.0;
  const long long exponent = ReadExponent(text, pos);
  const double magnitude = DecimalToDouble(number, exponent);
  return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

std::optional<ExactDecimal> CellDecimal(const std::string& text) {
  constexpr std::size_t kMostDigits = 18;
  std::size_t pos = 0;
  const bool negative = ReadSign(text, pos);
  SignificantDigits number = ReadSignificantDigits(text, pos);
  if (number.digits.empty()) return ExactDecimal{};
  long long power = number.scale + ReadExponent(text, pos);
  while (number.digits.back() == '0') {
    number.digits.pop_back();
    ++power;
  }
  if (number.digits.size() > kMostDigits || power > kExponentLimit || power < -kExponentLimit) {
    return std::nullopt;
  }
  ExactDecimal exact;
  for (char c : number.digits) exact.digits = exact.digits * 10 + (c - '0');
  if (negative) exact.digits = -exact.digits;
  exact.power = static_cast<int>(power);
  return exact;
}

int LeadingWholeNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::string StatisticsText(double value) {
  // Half up, once, on the value's exact decimal expansion: 85.25 shows 85.3,
  // 1.2499999986 shows 1.2 (rounding a shorter form first would give 1.3).
  // Only the first two decimals count, so the whole hundredths are taken
  // exactly: the product's one rounding is undone with a fused multiply-add.
  if (!std::isfinite(value) || std::abs(value) >= 1e6) return "*****";
  const double magnitude = std::abs(value);
  double hundredths = std::floor(magnitude * 100);
  const double rest = std::fma(magnitude, 100, -hundredths);
  if (rest < 0) {
    hundredths -= 1;
  } else if (rest >= 1) {
    hundredths += 1;
  }
  const auto whole = static_cast<long long>(hundredths);
  const long long tenths = whole / 10 + (whole % 10 >= 5 ? 1 : 0);
  // Written from the last digit leftward into the five characters: the
  // statistics line shows two of these at every move across the grid.
  std::string text(5, ' ');
  std::size_t at = text.size();
  text[--at] = static_cast<char>('0' + tenths % 10);
  text[--at] = '.';
  long long left = tenths / 10;
  do {
    if (at == 0) return "*****";
    text[--at] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  if (value < 0 && tenths != 0) {
    if (at == 0) return "*****";
    text[--at] = '-';
  }
  return text;
}

std::string WeightText(double weight) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.15g", std::fabs(weight));
  std::string number = digits;
  if (number.size() > 1 && number[0] == '0' && number[1] == '.') number.erase(0, 1);
  return (weight < 0 ? "-" : " ") + number + " ";
}

std::string FileNumberText(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) {
    value = value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (value == 0) return "0";
  const bool negative = value < 0;

  // The exact decimal expansion, so that the first dropped digit is the true one.
  char buffer[1024];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, 800);
  const std::string expansion(buffer, result.ptr);
  const std::size_t exponentAt = expansion.find('e');
  std::string digits = expansion.substr(0, 1) + expansion.substr(2, exponentAt - 2);
  int exponent = std::stoi(expansion.substr(exponentAt + 1));

  if (KeepDigitsHalfUp(digits, kFileDigits)) {
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string text = negative ? "-" : "";
  if (exponent >= kFileDigits || count - 1 - exponent > kFileDigits) {
    text += digits[0];
    if (count > 1) text += "." + digits.substr(1);
    text += exponent < 0 ? "D-" : "D+";
    const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
    if (power.size() < 2) text += '0';
    text += power;
  } else if (exponent < 0) {
    text += "." + std::string(-exponent - 1, '0') + digits;
  } else if (count <= exponent + 1) {
    text += digits + std::string(exponent + 1 - count, '0');
  } else {
    text += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return text;
}

std::string ReportNumberText(float value) {
  if (value == 0 || std::isnan(value)) return " 0";
  const char sign = value < 0 ? '-' : ' ';
  // An average can overflow to infinity from a huge typed exponent; show the largest value.
  const double magnitude = std::min(std::fabs(static_cast<double>(value)),
                                    static_cast<double>(std::numeric_limits<float>::max()));
  // Seven significant digits, rounded: d.dddddde±x.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*e", kReportDigits - 1, magnitude);
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  // Digits the plain form needs: the integer part, or the zeros after the point.
  const int plainDigits = exponent >= 0 ? std::max(exponent + 1, count) : count - exponent - 1;
  std::string text(1, sign);
  if (plainDigits <= kReportDigits) {
    if (exponent >= 0) {
      if (count <= exponent + 1) {
        text += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
      } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        text += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    } else {
      text += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  char scale[16];
  std::snprintf(scale, sizeof scale, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + scale;
}

namespace {

std::string_view WithoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A whole number from 1 to highest, all of the text.
bool ReadListNumber(std::string_view text, int highest, int& number) {
  text = WithoutBlanks(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && IsDigit(text.front()) && error == std::errc{} &&
         end == text.data() + text.size() && number >= 1 && number <= highest;
}

}  // namespace

bool ReadNumberList(std::string_view text, int highest, std::vector<int>& numbers,
                    std::string& problem) {
  std::vector<bool> in(static_cast<std::size_t>(highest) + 1);
  if (!WithoutBlanks(text).empty()) {
    std::size_t at = 0;
    while (at <= text.size()) {
      const std::size_t comma = std::min(text.find(',', at), text.size());
      const std::string_view part = text.substr(at, comma - at);
      const std::size_t dash = part.find('-');
      int first = 0;
      int last = 0;
      bool fits = false;
      if (dash == std::string_view::npos) {
        fits = ReadListNumber(part, highest, first);
        last = first;
      } else {
        fits = ReadListNumber(part.substr(0, dash), highest, first) &&
               ReadListNumber(part.substr(dash + 1), highest, last) && first <= last;
      }
      if (!fits) {
        problem = "\"" + std::string(WithoutBlanks(part)) + "\" is not a number or range of 1 to " +
                  std::to_string(highest);
        return false;
      }
      for (int n = first; n <= last; ++n) in[static_cast<std::size_t>(n)] = true;
      at = comma + 1;
    }
  }
  numbers.clear();
  for (int n = 1; n <= highest; ++n) {
    if (in[static_cast<std::size_t>(n)]) numbers.push_back(n);
  }
  return true;
}

std::string NumberListText(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    if (!text.empty()) text += ',';
    text += std::to_string(numbers[i]);
    if (end - i >= 3) {
      text += '-' + std::to_string(numbers[end - 1]);
    } else if (end - i == 2) {
      text += ',' + std::to_string(numbers[i + 1]);
    }
    i = end;
  }
  return text;
}

}  // namespace mkt
