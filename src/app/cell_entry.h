#pragma once
// Typing on the main screen: edits the name or grade under the cursor, stores
// it, recomputes what depends on it and moves the cursor on.

#include "app/program.h"
#include "platform/key.h"

namespace mkt {

void EnterCell(Program& program, Key typedKey);

}  // namespace mkt
