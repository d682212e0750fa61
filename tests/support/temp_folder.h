/*
 * Gives a test its own folder on disk and small helpers to write, read and look for files in it.
 * The folder exists from construction to destruction of a TempFolder, and its / operator builds
 * the path strings that the helpers take.
 */
#pragma once
// A fresh folder under /tmp for one test, removed with everything in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace mkt::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/marktally-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable string and not a literal.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // A subfolder is entered on the step after its entry was visited, so its permissions are
    // widened before its contents are listed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  // Two objects with the same path would both remove the folder, the first while the other still
  // uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Only joins text; nothing is created, and the name may contain subfolders.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces any earlier content. Binary mode keeps control bytes and line ends exactly as given.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty text, just like an empty one; use Exists to tell them apart.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

}  // namespace mkt::testing
