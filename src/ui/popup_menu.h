#pragma once
// The pop-up menu of the File, Print and Options menus and the printer choices.

#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "ui/color_scheme.h"

namespace mkt {

// Shows the labels, one a line, in a framed window at (top, left) as wide as
// the longest, and returns the number of the chosen one (1 for the first), or
// 0 for Esc, in the scheme's menu colours. The screen is restored on return.
int PopupMenu(Console& console, int left, int top, std::span<const std::string_view> labels,
              const std::string& title, const ColorScheme& colors);

enum class MenuKey { kUp, kDown, kLeft, kRight, kEnter, kEscape };

// Waits for a key the menu acts on; every other key is passed over.
MenuKey ReadMenuKey(Console& console);

}  // namespace mkt
