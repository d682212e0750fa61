#pragma once
// A folder held open by its descriptor. Everything below the start folder is
// reached from a held folder one name at a time: a folder opened from here
// never follows a symbolic link, and once open it is used by its descriptor,
// so a folder swapped for a link (or another folder) after it was opened
// leads nowhere else.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// Which file an open file or a name is: the same device and inode.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What the system says of a name in a folder, the name itself (not followed).
struct FileStatus {
  bool exists = false;
  bool isFile = false;  // a regular file, never a link to one
  bool isFolder = false;
  bool isLink = false;  // a symbolic link, whatever it points to
  std::int64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970
  unsigned owner = 0;
  unsigned mode = 0;  // the permission bits
  FileIdentity identity;
};

class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens the folder at path by name: only for the start folder itself and
  // for folders outside it. 0 or an errno.
  [[nodiscard]] int OpenPath(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  void Close();
  [[nodiscard]] int Duplicate(Folder& copy) const;

  // The folder name in this one, never through a link. 0 or an errno
  // (ELOOP or ENOTDIR for a link or a file).
  [[nodiscard]] int OpenSubfolder(const std::string& name, Folder& sub) const;
  // openat of name with O_NOFOLLOW and O_CLOEXEC added: the descriptor, or
  // -1 with errno set.
  int OpenAt(const std::string& name, int flags, unsigned mode = 0) const;
  FileStatus Status(const std::string& name) const;
  // This folder's own status.
  FileStatus OwnStatus() const;
  // True when the folder held was removed (its last name gone): one fstat.
  bool Removed() const;
  // 0 or an errno.
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) const;
  [[nodiscard]] int Remove(const std::string& name) const;
  [[nodiscard]] int MakeFolder(const std::string& name, unsigned mode) const;
  [[nodiscard]] int List(std::vector<std::string>& names) const;
  // Each name of the folder, without "." and "..", in the order the folder
  // gives them, to each (the view lasts for the call). 0 or an errno.
  [[nodiscard]] int ForEachName(const std::function<void(std::string_view)>& each) const;
  [[nodiscard]] int Sync() const;
  // The entry equal to name ignoring letter case: name itself when it exists
  // as typed, else the first such entry in sorted order, else empty.
  std::string FindIgnoringCase(const std::string& name) const;

 private:
  int fd_ = -1;
};

// Opens a private folder of the program (the settings' and the recovery
// copy's): made mode 0700 whatever the umask when missing; one that exists
// must be a real folder (no link) owned by the user with no access for group
// or others. 0 or an errno (EPERM for a folder that is not private).
[[nodiscard]] int OpenPrivateFolder(const Folder& parent, const std::string& name, Folder& folder);
// A file opened for the user alone: created with O_EXCL (mode 0600), or,
// when it exists, a regular file owned by the user that grants others
// nothing. The descriptor, or -1 with errno set (EPERM for a file that is
// not private).
int OpenPrivateFile(const Folder& folder, const std::string& name);

// The start folder, opened once and held for as long as the program runs:
// every path below it is reached from this descriptor. 0 or an errno.
[[nodiscard]] int HoldStartFolder(const std::string& path);
// The path of the start folder held, empty before HoldStartFolder.
const std::string& HeldStartFolderPath();

// The folder holding path, open, and the last name of path. Below the held
// start folder every folder part is opened one name at a time from it,
// never through a link; other paths have their folder opened by its path.
// 0 or an errno (ELOOP for a link in a folder part below the start folder,
// ENOENT for a missing one).
[[nodiscard]] int LocateFile(const std::string& path, Folder& folder, std::string& name);
// The folder at path itself, reached the same way.
[[nodiscard]] int LocateFolder(const std::string& path, Folder& folder);

}  // namespace mkt
