#pragma once
// The Print menu's reports: check there is something to print and a port to
// print on, then send the report to the printer device.

#include <functional>

#include "config/settings.h"
#include "filing/open_class.h"
#include "ui/screen_context.h"

namespace mkt {

// Called with the code of a device failure (24, 25, 27, 57, 68). The device is
// already closed and the report abandoned where it stood; the handler shows
// the failure (the error trap) and may throw to end the action. If it returns,
// the action returns at once.
using DeviceErrorHandler = std::function<void(int code)>;

// Without a port set, the port menu comes up instead (the settings change).
// True when the bottom row is left with a note for the next key to take away.
bool PrintClassList(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                    const DeviceErrorHandler& onDeviceError);
bool PrintGrades(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                 const DeviceErrorHandler& onDeviceError);
// Asks "All students (y/n)? ": Yes prints every student with a name, No the
// student of cursorRow (nothing to print when that row has no name).
bool PrintStudentReport(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                        int cursorRow, const DeviceErrorHandler& onDeviceError);

}  // namespace mkt
