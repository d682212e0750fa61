#pragma once
// Paths as texts (joined, split), the current folder, and the names of a
// folder found whatever their letter case, as DOS finds them.

#include <string>

namespace mkt {

// Folder + "/" + name; an empty folder stands for the current folder and gives
// the bare name, and a folder ending in "/" (the root) gets no second slash.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of a path ("." for a bare name, "/" at the root) and the
// name after the last "/".
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// The drive text is always empty here (there are no drive letters); the
// folder becomes the absolute path of the current folder, "/" at the root.
// When the system cannot tell the current folder, folder is left as it was.
void CurrentDriveAndFolder(std::string& drive, std::string& folder);

// The name of the entry in folder that equals name without regard to letter
// case: name itself when it exists as typed, else the first such entry in
// sorted order, else empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& name);
// The path with each part replaced by the existing entry whose name differs
// only in letter case; parts that do not exist are kept as typed, so the
// result is also the path to create.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace mkt
