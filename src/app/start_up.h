#pragma once
// Start-up: from a bare process to a gradebook ready for the main loop.

#include <array>
#include <string>

#include "app/program.h"

namespace mkt {

// The program's version, on the title box and for --version.
inline constexpr char kVersion[] = "1.3";

// The whole start-up sequence in the current folder, which becomes the start
// folder (the settings file lives there).
void StartUp(Program& program);
// The same with the start folder given, so the current folder does not matter.
void StartUp(Program& program, const std::string& startFolder);

// The four colour pairs for the current display type: colour for 1,
// monochrome for anything else. Draws nothing.
void ApplyColorScheme(Program& program);

// Rows 3 to 11 of the title box, each 62 cells from column 8, as code page
// 437 bytes.
const std::array<std::string, 9>& TitleBoxRows();

}  // namespace mkt
