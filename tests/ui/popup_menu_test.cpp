#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include "platform/headless_console.h"

namespace mkt {
namespace {

// Keys without a use in a menu are passed over until one with a use comes.
TEST(ReadMenuKeyTest, KeysTheMenuActsOn) {
  struct Case {
    std::string key;
    MenuKey menuKey;
  };
  const Case cases[] = {
      {"\r", MenuKey::kEnter},
      {"\x1B", MenuKey::kEscape},
      {ExtendedKey(scan::kUp), MenuKey::kUp},
      {ExtendedKey(scan::kDown), MenuKey::kDown},
      {ExtendedKey(scan::kLeft), MenuKey::kLeft},
      {ExtendedKey(scan::kRight), MenuKey::kRight},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    console.Type("a ");
    console.PressScan(scan::kF1);
    console.Press(c.key);
    console.Type("x");
    EXPECT_EQ(ReadMenuKey(console), c.menuKey);
    EXPECT_EQ(console.KeysLeft(), 1u);
  }
}

}  // namespace
}  // namespace mkt
