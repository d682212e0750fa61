#pragma once
// The File, Print and Options menus and the other function keys of the main screen.

#include "app/program.h"

namespace mkt {

void FileMenu(Program& program);
void PrintMenu(Program& program);
void OptionsMenu(Program& program);
void CalendarKey(Program& program);  // F4
void QuitKey(Program& program);      // F5

}  // namespace mkt
