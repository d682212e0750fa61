#pragma once
// Class files, backups and the settings file live in real folders below the
// start folder. A symbolic link anywhere below it could lead a read or a
// write elsewhere, so such a path is refused before anything is opened.

#include <string>

namespace mkt {

// The first part of path below root that is not plain: a symbolic link, a
// folder part that is not a real folder, or a last part that exists but is
// not a regular file. Empty when every part is plain (the last one may be
// missing). A path that does not lie below root is returned whole.
std::string FirstOddPart(const std::string& root, const std::string& path);

}  // namespace mkt
