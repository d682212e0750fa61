#pragma once
// The beep for a key that has no use (the keys themselves are in
// platform/key.h).

#include "platform/console.h"

namespace mkt::key {

inline void BeepUnused(Console& console) {
  console.Beep(800, 0.3);
}

}  // namespace mkt::key
