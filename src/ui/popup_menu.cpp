/*
 * Draws a framed list over the saved screen, moves a highlight through it with Up and Down, and
 * puts the screen back before returning the chosen number or 0. PopupMenu holds the position;
 * ReadMenuKey turns raw keys into the few MenuKey values and does the waiting. Item n sits on row
 * top + 1 + n, which drawing and highlighting both rely on.
 */
#include "ui/popup_menu.h"

#include <algorithm>

#include "ui/screen.h"

namespace mkt {
int PopupMenu(Console& console, int left, int top, std::span<const std::string_view> labels,
              const std::string& title, const ColorScheme& colors) {
  const ColorPair body = colors.menu;
  const ColorPair bar = colors.menuBar;
  const int count = static_cast<int>(labels.size());
  int width = 0;
  for (std::string_view label : labels) width = std::max(width, static_cast<int>(label.size()));
  // Item n (1 for the first) on its line, highlighted or not.
  auto item = [&](int n) { return std::string(labels[static_cast<std::size_t>(n - 1)]); };

  ScreenSave save;
  SaveScreen(console, save);
  // Besides the labels there are five rows: two of frame, two rules and the hint. Three labels at
  // top 2 make 8 rows, 2 to 9.
  DrawWindow(console, {top, left, count + 5, width + 2},
             {body, kFrameDoubleVertical, kShadowSeeThroughRight}, title);

  auto print = [&](int row, const std::string& text, bool highlighted) {
    const ColorPair pair = highlighted ? bar : body;
    console.SetColors(pair.foreground, pair.background);
    console.MoveCursor(row, left + 1, 0);
    console.PrintText(text);
  };
  print(top + count + 2, std::string(width, kBoxHorizontal), false);
  print(top + 1, std::string(width, kBoxHorizontal), false);
  // Printed last of the three because it leaves the bar colours set, which the hint below is
  // printed in.
  print(top + count + 3, std::string(width, kShadeDark), true);
  const std::string hint =
      std::string(" ") + kArrowUp + kArrowDown + (width % 2 == 1 ? "  <Enter> " : " <Enter> ");
  console.MoveCursor(top + count + 3, left + 1 + (width - static_cast<int>(hint.size())) / 2, 0);
  console.PrintText(hint);
  for (int i = 1; i <= count; ++i) print(top + 1 + i, item(i), false);

  int current = 1;
  if (count > 0) print(top + 2, item(1), true);
  MenuKey key = ReadMenuKey(console);
  for (; key != MenuKey::kEnter && key != MenuKey::kEscape; key = ReadMenuKey(console)) {
    if (count == 0 || (key != MenuKey::kDown && key != MenuKey::kUp)) continue;
    print(top + 1 + current, item(current), false);
    if (key == MenuKey::kDown) {
      // Wraps at the ends: with three items Down from 3 gives 1 and Up from 1 gives 3.
      current = current == count ? 1 : current + 1;
    } else {
      current = current == 1 ? count : current - 1;
    }
    print(top + 1 + current, item(current), true);
  }
  RestoreScreen(console, save);
  return key == MenuKey::kEscape ? 0 : current;
}

MenuKey ReadMenuKey(Console& console) {
  for (;;) {
    const std::optional<Key> key = console.PollKey();
    if (!key) {
      console.IdleWait();
      continue;
    }
    if (*key == key::kEnter) return MenuKey::kEnter;
    if (*key == key::kEsc) return MenuKey::kEscape;
    if (*key == key::kDown) return MenuKey::kDown;
    if (*key == key::kRight) return MenuKey::kRight;
    if (*key == key::kLeft) return MenuKey::kLeft;
    if (*key == key::kUp) return MenuKey::kUp;
  }
}

}  // namespace mkt
