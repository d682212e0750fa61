#pragma once
// Day names, month records and today's date, read once at start-up.

#include <array>
#include <cstdint>
#include <string>

namespace mkt {

struct MonthRecord {
  std::int16_t days = 0;        // February 28
  std::string name;             // blank-filled to 9 characters
  std::int16_t nameLength = 0;  // letters in the name
};

struct CalendarTables {
  std::array<std::string, 8> dayName;  // 1 Sunday .. 7 Saturday
  std::array<MonthRecord, 13> month;   // 1 January .. 12 December
  std::int16_t todayMonth = 0;
  std::int16_t todayDay = 0;
  std::int16_t todayYear = 0;
};

}  // namespace mkt
