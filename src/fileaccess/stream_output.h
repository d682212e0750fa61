#pragma once
// Output to what is not a file: a terminal, a pipe or another character
// device the teacher names (/dev/stdout, /dev/tty), written to as it is and
// never replaced.

#include <string>

namespace mkt {

// True when the path (a link followed) is a character device, a FIFO or a
// socket.
bool IsStreamTarget(const std::string& path);

// Writes the bytes to the stream at the path, which must already exist; 0, or
// the failure's numbered code.
[[nodiscard]] int WriteToStream(const std::string& path, const std::string& bytes);

}  // namespace mkt
