/*
 * Checks the calendar from its date arithmetic up to the drawn month. The first test calls the
 * leap year and weekday functions directly; the others share a fixture that sets the console's
 * date, fills the tables in the settings and reads the screen back from the headless console. Keys
 * are queued before the calendar is shown, since it waits for one before it returns.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "ui/screen.h"

namespace mkt {
namespace {

TEST(Calendar, LeapYearsAndFirstWeekdays) {
  struct Case {
    int year, month;
    bool leap;
    int weekday, days;
  };
  // Weekdays count from 0 for Sunday, so 5 is a Friday, while the day name table below starts at
  // 1.
  const Case cases[] = {
      {1992, 5, true, 5, 31},   // Friday
      {1992, 2, true, 6, 29},   //
      {1900, 2, false, 4, 28},  // not a leap year: divisible by 100
      {2000, 2, true, 2, 29},   // divisible by 400
      {2100, 2, false, 1, 28},  //
      {1899, 1, false, 0, 31},  // the count starts on this Sunday
      {2024, 3, true, 5, 31},   // a month after a leap February
      {1991, 6, false, 6, 30},
  };
  for (const Case& c : cases) {
    // No month has -1 days, so a count left unset fails the check.
    int days = -1;
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(FirstWeekday(c.year, c.month, days), c.weekday) << c.year << "-" << c.month;
    EXPECT_EQ(days, c.days) << c.year << "-" << c.month;
  }
}

class CalendarTest : public ::testing::Test {
 protected:
  // The date must be set first: loading the tables takes today's month, day and year from the
  // console.
  void Load(const std::string& today) {
    console.SetToday(today);
    LoadCalendarTables(screen, settings);
  }
  // Declared before the screen, which is built on it; members are constructed in this order.
  HeadlessConsole console;
  ScreenContext screen{console};
  Settings settings;
};

TEST_F(CalendarTest, TablesAndToday) {
  Load("09-05-1993");
  const CalendarTables& tables = settings.calendar;
  EXPECT_EQ(tables.dayName[1], "Sunday");
  EXPECT_EQ(tables.dayName[4], "Wednesday");
  EXPECT_EQ(tables.dayName[7], "Saturday");
  EXPECT_EQ(tables.month[2].name, "February ");
  EXPECT_EQ(tables.month[2].days, 28);
  EXPECT_EQ(tables.month[5].name, "May      ");
  EXPECT_EQ(tables.month[5].nameLength, 3);
  EXPECT_EQ(tables.month[9].name, "September");
  EXPECT_EQ(tables.month[9].nameLength, 9);
  EXPECT_EQ(tables.month[12].days, 31);
  EXPECT_EQ(tables.todayMonth, 9);
  EXPECT_EQ(tables.todayDay, 5);
  EXPECT_EQ(tables.todayYear, 1993);
}

TEST_F(CalendarTest, AMonthReachingTheSixthWeek) {
  screen.colors.normal = {7, 1};
  console.SetColors(7, 1);  // as the main screen leaves them
  Load("05-20-1992");
  console.Press(key::kF1);
  console.Type("x");
  ShowCalendar(screen, settings);

  EXPECT_EQ(
      console.Row(2), "╒" + [] {
        std::string line;
        for (int i = 0; i < 76; ++i) line += "═";
        return line;
      }() + "╕  ");
  const std::string ten = "──────────";
  EXPECT_EQ(console.Text(4, 1, 78), "├" + ten + "┬" + ten + "┬" + ten + "┬" + ten + "┬" + ten +
                                        "┬" + ten + "┬" + ten + "┤");
  EXPECT_EQ(console.Text(21, 1, 78), "├" + ten + "┼" + ten + "┼" + ten + "┼" + ten + "┼" + ten +
                                         "┼" + ten + "┼" + ten + "┤");
  EXPECT_EQ(console.Text(24, 1, 78), "└" + ten + "┴" + ten + "┴" + ten + "┴" + ten + "┴" + ten +
                                         "┴" + ten + "┴" + ten + "┘");
  EXPECT_EQ(console.Text(5, 1, 34), "│ Sunday   │ Monday   │ Tuesday  │");
  EXPECT_EQ(console.Text(5, 69, 78), "Saturday │");
  EXPECT_EQ(console.Row(25), " Press any key to continue" + std::string(54, ' '));
  EXPECT_EQ(console.Text(3, 30, 46), "  May 20  1992   ");

  // The 1st is a Friday; the 31st opens the sixth week.
  EXPECT_EQ(console.Text(7, 57, 60), " 1  ");
  // A day's column is 2 + 11 * weekday and its row 7 + 3 * week, both from 0: the 2nd, a Saturday,
  // stands at 2 + 66 = 68.
  EXPECT_EQ(console.Text(7, 68, 70), " 2 ");
  EXPECT_EQ(console.Text(10, 2, 4), " 3 ");
  EXPECT_EQ(console.Text(22, 1, 5), "│ 31 ");
  EXPECT_EQ(console.Text(23, 1, 12), "│          │");
  // Today in reverse, its leading blank included.
  EXPECT_EQ(console.Text(16, 35, 37), " 20");
  // The attribute holds the background in its high half: 0x17 is 7 on 1, and 0x71 the same pair
  // swapped.
  for (int column = 35; column <= 37; ++column) EXPECT_EQ(console.CellAttr(16, column), 0x71);
  EXPECT_EQ(console.CellAttr(16, 38), 0x17);
  EXPECT_EQ(console.CellAttr(16, 24), 0x17);  // " 19" stays normal
  EXPECT_EQ(console.CellAttr(13, 35), 0x17);

  // The function key was taken whole; the next key is still there.
  EXPECT_EQ(console.PollKey(), Key::Character('x'));
}

TEST_F(CalendarTest, TitlePlacesDayAndYearBehindTheName) {
  Load("09-05-1993");
  console.Type(" ");
  ShowCalendar(screen, settings);
  // The day follows the name's own length, not the padded one: 32 + 9 + 1 = 42 here, 36 for May.
  EXPECT_EQ(console.Text(3, 32, 44), "September 5  ");
  EXPECT_EQ(console.Text(3, 45, 50), " 1993 ");
  // A 30-day month starting on Wednesday ends in the fifth week, on Thursday.
  EXPECT_EQ(console.Text(19, 46, 49), " 30 ");
  // The search goes byte by byte, so the set holds the blank and the three UTF-8 bytes of the
  // border; a digit would still be found.
  EXPECT_EQ(console.Text(22, 2, 77).find_first_not_of(" │"), std::string::npos);
}

}  // namespace
}  // namespace mkt
