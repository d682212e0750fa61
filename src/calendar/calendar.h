#pragma once
// The day-name and month tables, today's date and the month calendar of F4.

#include "config/settings.h"
#include "ui/screen_context.h"

namespace mkt {

// Fills the day names, the twelve month records and today's month, day and
// year (from the console's mm-dd-yyyy date).
void LoadCalendarTables(ScreenContext& screen, Settings& settings);

// Gregorian rule.
bool IsLeapYear(int year);

// The weekday of the month's first day, 0 Sunday to 6 Saturday, counted from
// 1 January 1899 (a Sunday); days receives the month's length (29 for a leap
// February). A month outside 1 to 12 gives 0 with 0 days.
int FirstWeekday(int year, int month, int& days);

// The full-screen calendar of today's month with today in reverse colours;
// returns after one key, which is taken.
void ShowCalendar(ScreenContext& screen, const Settings& settings);

}  // namespace mkt
