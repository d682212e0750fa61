// The text forms of the class's settings declared in model/gradebook.h: a
// grade column's settings, a category and a list of grade numbers, as the
// undo history and the side file carry them.
#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "model/field_lengths.h"
#include "model/gradebook.h"
#include "numbers/number_text.h"

namespace mkt {
namespace {

// Between the parts of a settings text: no character a field can hold.
constexpr char kSeparator = '\x1F';

}  // namespace

// Weight (shortest text that reads back the same double), score type,
// statistics, points possible, then the description, which may hold anything.
std::string ColumnSettingsText(const GradeColumn& column) {
  char weight[32];
  const auto end = std::to_chars(weight, weight + sizeof weight, column.weight).ptr;
  std::string text(weight, end);
  text += kSeparator;
  text += std::to_string(column.scoreType);
  text += kSeparator;
  text += std::to_string(column.statisticsOn);
  text += kSeparator;
  text += column.pointsPossible;
  text += kSeparator;
  text += column.description;
  return text;
}

bool ReadColumnSettingsText(const std::string& text, GradeColumn& column) {
  std::string parts[4];
  std::size_t at = 0;
  for (std::string& part : parts) {
    const std::size_t end = text.find(kSeparator, at);
    if (end == std::string::npos) return false;
    part = text.substr(at, end - at);
    at = end + 1;
  }
  GradeColumn read;
  const auto number = [](const std::string& part, auto& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc{} && end == part.data() + part.size() && !part.empty();
  };
  if (!number(parts[0], read.weight) || !number(parts[1], read.scoreType) ||
      !number(parts[2], read.statisticsOn)) {
    return false;
  }
  read.pointsPossible = parts[3];
  read.description = text.substr(at);
  column = read;
  return true;
}

namespace {

std::vector<int> NumbersOf(const GradeNumberSet& numbers) {
  std::vector<int> list;
  for (int n = 1; n <= kGradeNumbers; ++n) {
    if (numbers[n]) list.push_back(n);
  }
  return list;
}

}  // namespace

bool ReadGradeNumberList(std::string_view text, GradeNumberSet& numbers, std::string& problem) {
  std::vector<int> list;
  if (!ReadNumberList(text, kGradeNumbers, list, problem)) return false;
  numbers.reset();
  for (int n : list) numbers[n] = true;
  return true;
}

std::string GradeNumberListText(const GradeNumberSet& numbers) {
  return NumberListText(NumbersOf(numbers));
}

bool ReadCategoryNumbers(const Gradebook& book, int index, std::string_view text,
                         GradeNumberSet& numbers, std::string& problem) {
  GradeNumberSet read;
  if (!ReadGradeNumberList(text, read, problem)) return false;
  for (int n = 1; n <= kGradeNumbers; ++n) {
    const int holder = read[n] ? book.CategoryOf(n) : 0;
    if (holder == 0 || holder == index) continue;
    const std::string& name = book.Category(holder).name;
    problem = "Grade " + std::to_string(n) + " is in " +
              (name.empty() ? "category " + std::to_string(holder) : name);
    return false;
  }
  numbers = read;
  return true;
}

// Weight, drop lowest, the grade numbers as a list, then the name, which may
// hold anything.
std::string CategoryText(const GradeCategory& category) {
  return std::to_string(category.weight) + kSeparator + std::to_string(category.dropLowest) +
         kSeparator + GradeNumberListText(category.numbers) + kSeparator + category.name;
}

bool ReadCategoryText(const std::string& text, GradeCategory& category) {
  const std::size_t first = text.find(kSeparator);
  const std::size_t second = first == std::string::npos ? first : text.find(kSeparator, first + 1);
  const std::size_t third =
      second == std::string::npos ? second : text.find(kSeparator, second + 1);
  if (third == std::string::npos) return false;
  GradeCategory read;
  const auto number = [&](std::size_t from, std::size_t to, int& value, int most) {
    const char* begin = text.data() + from;
    const char* end = text.data() + to;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc{} && stop == end && begin != end && value >= 0 && value <= most;
  };
  std::string ignored;
  if (!number(0, first, read.weight, kMostCategoryWeight) ||
      !number(first + 1, second, read.dropLowest, kMostDropLowest) ||
      !ReadGradeNumberList(std::string_view(text).substr(second + 1, third - second - 1),
                           read.numbers, ignored)) {
    return false;
  }
  read.name = text.substr(third + 1);
  if (read.name.size() > kCategoryNameLength) return false;
  category = read;
  return true;
}

}  // namespace mkt
