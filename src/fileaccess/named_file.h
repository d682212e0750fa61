#pragma once
// The files a teacher names on the command line (a roster or grades file to
// read, the file an export writes): reached as a shell reaches them, from the
// working folder, with ".." and the links the teacher made followed. Only the
// class files keep to the start folder (fileaccess/folder.h).

#include <string>

namespace mkt {

// Where path leads once the links in its last part are followed: the real
// path of its folder and the file's name there (which may not exist yet).
// 0 or an errno (EISDIR for a folder, ELOOP for a loop of links).
[[nodiscard]] int PlaceOfNamedFile(const std::string& path, std::string& folder, std::string& name);

// The real path of a folder, links followed. False when it cannot be told.
bool RealFolderPath(const std::string& path, std::string& real);

// The whole regular file path leads to into bytes, at most kReadBound
// (fileaccess/files.h). 0 or the failure's numbered code, its reason recorded
// (SystemReasonFor).
[[nodiscard]] int ReadNamedFile(const std::string& path, std::string& bytes);

// Replaces the file path leads to (a link's target, not the link) with
// exactly these bytes, atomically, its permissions kept; a new file is made.
// 0 or the failure's numbered code, its reason recorded.
[[nodiscard]] int WriteNamedFile(const std::string& path, const std::string& bytes);

// Output to what is not a file: a terminal, a pipe or another character
// device the teacher names (/dev/stdout, /dev/tty), written to as it is and
// never replaced.
// True when the path (a link followed) is a character device, a FIFO or a
// socket.
bool IsStreamTarget(const std::string& path);
// Writes the bytes to the stream at the path, which must already exist; 0, or
// the failure's numbered code.
[[nodiscard]] int WriteToStream(const std::string& path, const std::string& bytes);

}  // namespace mkt
