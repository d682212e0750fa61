#pragma once
// The start folder and the existence test of files.

#include <cstdint>
#include <string>

namespace mkt {

// The drive text is always empty here (there are no drive letters); the
// folder becomes the absolute path of the current folder, "/" at the root.
// When the system cannot tell the current folder, folder is left as it was.
void CurrentDriveAndFolder(std::string& drive, std::string& folder);

// The size of a file in bytes, or 0 when there is no usable file: missing,
// empty, a folder, link or other non-file, or hidden (a name starting with ".").
// Letter case is ignored in finding the file, as everywhere in the program.
std::int64_t FileSizeOf(const std::string& fileName);

}  // namespace mkt
