#pragma once
// Typing on the main screen: edits the name or grade under the cursor, stores
// it, recomputes what depends on it and moves the cursor on.

#include <string>

#include "app/program.h"

namespace mkt {

void EnterCell(Program& program, const std::string& typedKey);

}  // namespace mkt
