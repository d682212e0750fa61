#pragma once
// The student report: a page a parent can read for each student, as the
// exact bytes the printer receives. Nothing here touches a device.

#include <span>
#include <string>
#include <vector>

#include "config/settings.h"
#include "filing/open_class.h"

namespace mkt {

// The most lines a sheet of the report takes; a student with more goes on
// to a sheet of their own with the heading again.
inline constexpr int kStudentReportPageLines = 60;

// "Printing Student Report to " + the first 5 characters of the printer
// device name.
std::string StudentReportStatusText(const Settings& settings);

// The rows the report is for: every student with a name (all), or the row
// given when it has one; none when there is no such student.
std::vector<int> StudentReportRows(const OpenClass& openClass, bool all, int row);

// For each row, on sheets of its own (each ended by a form feed): the class,
// period and date, the student's name and ID, a line for each grade number
// with a grade or a description (the grade as typed, a grade Drop lowest
// leaves out marked "*"), the categories with the student's average in each,
// then the average and its letter. In normal type, 80 columns; the
// plain-text printer type ends its lines with CR LF and writes UTF-8.
std::string StudentReport(const OpenClass& openClass, const Settings& settings,
                          const std::string& today, std::span<const int> rows);

}  // namespace mkt
