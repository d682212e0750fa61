/*
 * Draws a full-screen calendar of the current month from tables kept in the settings.
 * LoadCalendarTables must run first: it splits the constant name and month lines into those tables
 * and stores the console's date with them. ShowCalendar reads them without asking for the date
 * again, and puts down the grid before the heading and the day numbers that go inside it.
 * FirstWeekday gives WriteDays the starting column and the number of days to write.
 */
#include "calendar/calendar.h"

#include <array>
#include <string>
#include <vector>

#include "numbers/number_text.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// The tables as the program carries them.
constexpr char kDayNames[] = "Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday";
// Each month is a group of three fields: name, days and the length of the name, which places the
// day and year after it. February stays at 28 here; the length used for drawing comes from
// FirstWeekday.
constexpr std::array<const char*, 3> kMonthLines{
    "January,31,7,February,28,8,March,31,5,April,30,5",
    "May,31,3,June,30,4,July,31,4,August,31,6",
    "September,30,9,October,31,7,November,30,8,December,31,8",
};
constexpr std::array<int, 13> kMonthDays{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr char kDoubleTopLeft = '\xD5';     // ╒
constexpr char kDoubleTopRight = '\xB8';    // ╕
constexpr char kDoubleHorizontal = '\xCD';  // ═

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : text) {
    if (ch == ',') {
      parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  parts.push_back(part);
  return parts;
}

// substr throws when the start lies past the end, so a date text that is too short gives an empty
// part instead.
std::string Part(const std::string& text, std::size_t first, std::size_t count) {
  return first < text.size() ? text.substr(first, count) : std::string{};
}

// Seven groups of ten horizontal lines joined by the given character, framed.
std::string RuleRow(char left, char join, char right) {
  std::string row(1, left);
  for (int group = 1; group <= 7; ++group) {
    row += std::string(10, kBoxHorizontal);
    row += group < 7 ? join : right;
  }
  return row;
}

// The frame, the rules between the weeks, the day names and the hint: all
// of the calendar but the month's own text.
void DrawMonthGrid(Console& console, const CalendarTables& tables, ColorPair pair) {
  // Each day cell is 10 wide with a bar after it, so the bars fall every 11 columns from the frame
  // at 1: 12, 23 and on to 67, with the right frame at 78.
  constexpr std::array<int, 6> kBars{12, 23, 34, 45, 56, 67};
  const std::string bar(1, kBoxVertical);
  auto frameSides = [&](int row) {
    WriteAt(console, row, 1, bar, pair);
    WriteAt(console, row, 78, bar, pair);
  };
  auto dayBars = [&](int row) {
    for (int column : kBars) WriteAt(console, row, column, bar, pair);
  };

  WriteAt(console, 2, 1, kDoubleTopLeft + std::string(76, kDoubleHorizontal) + kDoubleTopRight,
          pair);
  frameSides(3);
  WriteAt(console, 4, 1, RuleRow(kBoxTeeRight, kBoxTeeDown, kBoxTeeLeft), pair);
  frameSides(5);
  dayBars(5);
  for (std::size_t d = 1; d <= 7; ++d) {
    WriteAt(console, 5, 3 + 11 * static_cast<int>(d - 1), tables.dayName[d], pair);
  }
  // Six weeks are the worst case: a 31-day month starting on Saturday needs 6 + 31 = 37 cells,
  // more than five rows of 7 hold. The rules fall on rows 6 to 21 in steps of 3, which leaves row
  // 24 for the bottom edge.
  for (int week = 0; week < 6; ++week) {
    const int rule = 6 + 3 * week;
    WriteAt(console, rule, 1, RuleRow(kBoxTeeRight, kBoxCross, kBoxTeeLeft), pair);
    for (int row = rule + 1; row <= rule + 2; ++row) {
      frameSides(row);
      dayBars(row);
    }
  }
  WriteAt(console, 24, 1, RuleRow(kBoxBottomLeft, kBoxTeeUp, kBoxBottomRight), pair);
  std::string hint = " Press any key to continue";
  hint.resize(80, ' ');
  WriteAt(console, 25, 1, hint, pair);
}

// Month name, day and year on row 3, in the current colours.
void WriteMonthHeading(Console& console, const CalendarTables& tables) {
  if (tables.todayMonth < 1 || tables.todayMonth > 12) return;
  const MonthRecord& month = tables.month[static_cast<std::size_t>(tables.todayMonth)];
  console.MoveCursor(3, 32, 0);
  console.PrintText(month.name);
  // The name is padded to 9 cells, so the day is placed by the stored length and overwrites the
  // padding: for May (3) the day goes to column 35 and the year to 39.
  console.MoveCursor(3, 32 + month.nameLength, 0);
  console.PrintText(" " + std::to_string(tables.todayDay) + " ");
  console.MoveCursor(3, 36 + month.nameLength, 0);
  console.PrintText(" " + std::to_string(tables.todayYear) + " ");
}

// The day numbers in their week rows; today's in the swapped pair.
void WriteDays(Console& console, const CalendarTables& tables, ColorPair pair) {
  int days = 0;
  const int weekday = FirstWeekday(tables.todayYear, tables.todayMonth, days);
  int row = 7;
  int column = 2 + 11 * weekday;
  for (int d = 1; d <= days; ++d) {
    console.MoveCursor(row, column, 0);
    if (d == tables.todayDay) console.SetColors(pair.background, pair.foreground);
    console.PrintText(" " + std::to_string(d));
    if (d == tables.todayDay) console.SetColors(pair.foreground, pair.background);
    column += 11;
    // Saturday's cell starts at 2 + 66 = 68, so the next step gives 79 and wraps to Sunday, three
    // rows down, past the rule.
    if (column > 70) {
      row += 3;
      column = 2;
    }
  }
}

}  // namespace

void LoadCalendarTables(ScreenContext& screen, Settings& settings) {
  CalendarTables& tables = settings.calendar;
  std::vector<std::string> days = SplitCommas(kDayNames);
  for (std::size_t d = 1; d <= 7; ++d) tables.dayName[d] = days[d - 1];

  const std::string today = screen.console.Today();
  tables.todayMonth = static_cast<std::int16_t>(LeadingWholeNumber(Part(today, 0, 2)));
  tables.todayDay = static_cast<std::int16_t>(LeadingWholeNumber(Part(today, 3, 2)));
  tables.todayYear = static_cast<std::int16_t>(
      LeadingWholeNumber(today.size() >= 4 ? today.substr(today.size() - 4) : today));

  std::size_t month = 1;
  for (const char* line : kMonthLines) {
    std::vector<std::string> fields = SplitCommas(line);
    for (std::size_t f = 0; f + 2 < fields.size(); f += 3, ++month) {
      MonthRecord& record = tables.month[month];
      record.name = fields[f];
      record.name.resize(9, ' ');
      record.days = static_cast<std::int16_t>(LeadingWholeNumber(fields[f + 1]));
      record.nameLength = static_cast<std::int16_t>(LeadingWholeNumber(fields[f + 2]));
    }
  }
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int FirstWeekday(int year, int month, int& days) {
  days = 0;
  if (month < 1 || month > 12) return 0;
  int s = 0;
  // A common year is 52 weeks and 1 day, so it moves the weekday on by 1, a leap year by 2. For
  // March 2024 the years 1899 to 2023 give 155, January and February 59 and the leap day 1: 215 %
  // 7 = 5, a Friday.
  for (int y = 1899; y < year; ++y) s += IsLeapYear(y) ? 2 : 1;
  for (int m = 1; m < month; ++m) s += kMonthDays[static_cast<std::size_t>(m)];
  days = kMonthDays[static_cast<std::size_t>(month)];
  if (IsLeapYear(year)) {
    if (month > 2) s += 1;
    if (month == 2) days = 29;
  }
  return s % 7;
}

void ShowCalendar(ScreenContext& screen, const Settings& settings) {
  Console& console = screen.console;
  const ColorPair normal = screen.colors.normal;
  const CalendarTables& tables = settings.calendar;
  console.ClearScreen();
  console.SetColors(normal.foreground, normal.background);
  DrawMonthGrid(console, tables, normal);
  WriteMonthHeading(console, tables);
  WriteDays(console, tables, normal);
  console.WaitKey();
}

}  // namespace mkt
