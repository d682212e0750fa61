#pragma once
// Character codes of the keys the editors and the main screen act on, and the
// beep for a key that has no use.

#include "platform/console.h"

namespace mkt::key {

inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;

inline void BeepUnused(Console& console) {
  console.Beep(800, 0.3);
}

}  // namespace mkt::key
