#pragma once
// The pop-up menu of the File, Print and Options menus and the printer choices.

#include <string>
#include <vector>

#include "platform/console.h"

namespace mkt {

// Shows items[1..count] (items[0] is unused) in a framed window at (top, left)
// and returns the chosen item, or 0 for Esc. The screen is restored on return.
int PopupMenu(Console& console, int left, int top, int count, const std::string* items,
              const std::string& title, int displayType);

enum class MenuKey { kUp, kDown, kLeft, kRight, kEnter, kEscape };

// Waits for a key the menu acts on; every other key is passed over.
MenuKey ReadMenuKey(Console& console);

}  // namespace mkt
