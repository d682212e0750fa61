#pragma once
// The names of a class's folder, for the names a load or save looks for
// that are not there as written and for the sweep of staged files a killed
// save left. A subject folder of many files costs its listing once: the
// listing is kept, and the folder's watch (platform/folder_watch.h) tells
// it of every name made, removed or renamed since, by this program or any
// other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

class Folder;  // fileaccess/folder.h

// A folder's names as a listing found them, compact: one text holding each
// name ended by a zero byte, and the names' starts in byte order.
class FolderNames {
 public:
  // The names of the folder held, listed now. 0 or an errno (no names then).
  [[nodiscard]] int ListFrom(const Folder& folder);
  // False until a listing has been made.
  bool Listed() const { return listed_; }
  std::size_t Count() const { return sorted_.size(); }
  bool Has(std::string_view name) const;
  // The name equal to name ignoring letter case, the first in byte order
  // (name itself when it is there); empty for none.
  std::string FindIgnoringCase(std::string_view name) const;
  // The names that begin with prefix, in byte order.
  std::vector<std::string> Beginning(std::string_view prefix) const;
  // A name made or gone since the listing; nothing when it is already so.
  void Add(std::string_view name);
  void Remove(std::string_view name);

 private:
  std::string_view At(std::uint32_t start) const;
  // The first of sorted_ not before name.
  std::vector<std::uint32_t>::const_iterator LowerBound(std::string_view name) const;
  void Compact();

  std::string text_;
  std::vector<std::uint32_t> sorted_;  // where each name starts in text_
  std::size_t unused_ = 0;             // bytes of removed names still in text_
  bool listed_ = false;
};

// The names of the folder held, exact as of now: the events its watch holds
// are handed out first (HandOutFolderEvents; the kernel queues an event
// before the call that made it returns), then the listing kept of this
// folder (the same device and inode, whatever its path) is copied. A folder
// with none kept is listed, and the listing kept when the folder can be
// watched; a few folders are kept, the one used longest ago going first.
// Events lost or a watch that went with its folder drop a kept listing, so
// the next use lists again. 0 or an errno of the listing.
[[nodiscard]] int NamesOfFolder(const Folder& folder, FolderNames& names);

}  // namespace mkt
