#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include "platform/headless_console.h"

namespace mkt {
namespace {

// Keys without a use in a menu are passed over until one with a use comes.
TEST(ReadMenuKeyTest, KeysTheMenuActsOn) {
  struct Case {
    Key key;
    MenuKey menuKey;
  };
  const Case cases[] = {
      {key::kEnter, MenuKey::kEnter}, {key::kEsc, MenuKey::kEscape}, {key::kUp, MenuKey::kUp},
      {key::kDown, MenuKey::kDown},   {key::kLeft, MenuKey::kLeft},  {key::kRight, MenuKey::kRight},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    console.Type("a ");
    console.Press(key::kF1);
    console.Press(c.key);
    console.Type("x");
    EXPECT_EQ(ReadMenuKey(console), c.menuKey);
    EXPECT_EQ(console.KeysLeft(), 1u);
  }
}

}  // namespace
}  // namespace mkt
