#include "storage/folder_listing.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "codepage/letters.h"
#include "fileaccess/folder.h"
#include "platform/folder_watch.h"

namespace mkt {

std::string_view FolderNames::At(std::uint32_t start) const {
  return {text_.data() + start};
}

std::vector<std::uint32_t>::const_iterator FolderNames::LowerBound(std::string_view name) const {
  return std::lower_bound(
      sorted_.begin(), sorted_.end(), name,
      [this](std::uint32_t start, std::string_view n) { return At(start) < n; });
}

int FolderNames::ListFrom(const Folder& folder) {
  text_.clear();
  sorted_.clear();
  unused_ = 0;
  listed_ = false;
  const int error = folder.ForEachName([this](std::string_view name) {
    sorted_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(name);
    text_.push_back('\0');
  });
  if (error != 0) {
    text_.clear();
    sorted_.clear();
    return error;
  }
  std::sort(sorted_.begin(), sorted_.end(),
            [this](std::uint32_t a, std::uint32_t b) { return At(a) < At(b); });
  listed_ = true;
  return 0;
}

bool FolderNames::Has(std::string_view name) const {
  const auto it = LowerBound(name);
  return it != sorted_.end() && At(*it) == name;
}

std::string FolderNames::FindIgnoringCase(std::string_view name) const {
  if (Has(name)) return std::string(name);
  for (const std::uint32_t start : sorted_) {
    if (SameIgnoringCase(At(start), name)) return std::string(At(start));
  }
  return {};
}

std::vector<std::string> FolderNames::Beginning(std::string_view prefix) const {
  std::vector<std::string> found;
  for (auto it = LowerBound(prefix); it != sorted_.end() && At(*it).starts_with(prefix); ++it) {
    found.emplace_back(At(*it));
  }
  return found;
}

void FolderNames::Add(std::string_view name) {
  const auto it = LowerBound(name);
  if (name.empty() || (it != sorted_.end() && At(*it) == name)) return;
  sorted_.insert(it, static_cast<std::uint32_t>(text_.size()));
  text_.append(name);
  text_.push_back('\0');
}

void FolderNames::Remove(std::string_view name) {
  const auto it = LowerBound(name);
  if (it == sorted_.end() || At(*it) != name) return;
  unused_ += name.size() + 1;
  sorted_.erase(it);
  // A save's staged files come and go: their bytes are let go once they are
  // most of the text.
  if (unused_ > text_.size() / 2) Compact();
}

void FolderNames::Compact() {
  std::string text;
  text.reserve(text_.size() - unused_);
  for (std::uint32_t& start : sorted_) {
    const std::string_view name = At(start);
    start = static_cast<std::uint32_t>(text.size());
    text.append(name);
    text.push_back('\0');
  }
  text_ = std::move(text);
  unused_ = 0;
}

namespace {

// A teacher has a few subjects; a folder beyond them costs a listing again.
constexpr std::size_t kKeptFolders = 4;

// Only a file system changed through this machine's kernel tells the watch
// of every name: on a network file system another computer's changes come
// with no event.
bool WatchTellsAll(const Folder& folder) {
  struct statfs info {};
  if (::fstatfs(folder.Descriptor(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

struct KeptListing {
  FileIdentity folder;
  FolderNames names;
  bool current = false;  // false: listed again before it is used
  std::uint64_t lastUse = 0;
  FolderWatch watch;  // last, so it stops before the names it follows go
};

// Never destroyed: at exit their watches would be stopped after the folder
// watch's own list went.
std::vector<std::unique_ptr<KeptListing>>& Kept() {
  static auto* kept = new std::vector<std::unique_ptr<KeptListing>>;
  return *kept;
}

// Each event is one name made or gone; one without a name (the folder
// moved or removed, its watch gone, events lost) leaves the names unknown.
FolderEvent Follow(KeptListing& kept) {
  return [&kept](std::uint32_t mask, std::string_view name) {
    if (!kept.current) return;
    if (name.empty()) {
      kept.current = false;
    } else if ((mask & (folder_event::kNameMade | folder_event::kNameMovedIn)) != 0) {
      kept.names.Add(name);
    } else {
      kept.names.Remove(name);
    }
  };
}

// Watched first, then listed: every change from the watch on is an event,
// and each event sets its name as it now stands, so replayed on the listing
// they leave it exact. Events queued before the watch saw every name are
// handed out (and passed over) first.
bool ListWatched(KeptListing& kept, const Folder& folder) {
  kept.current = false;
  constexpr std::uint32_t kTold = folder_event::kAnyName | folder_event::kFolderGone;
  if (!kept.watch.Start(folder.Descriptor(), kTold, Follow(kept))) return false;
  HandOutFolderEvents();
  if (kept.names.ListFrom(folder) != 0) return false;
  kept.current = true;
  return true;
}

// The kept listing for the folder, made when there is none: the one used
// longest ago makes room. Null when the folder's names cannot be watched.
KeptListing* KeptFor(const Folder& folder, const FileIdentity& identity) {
  std::vector<std::unique_ptr<KeptListing>>& kept = Kept();
  const auto mine =
      std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k->folder == identity; });
  if (mine != kept.end()) return mine->get();
  if (!WatchTellsAll(folder)) return nullptr;
  if (kept.size() >= kKeptFolders) {
    kept.erase(std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return a->lastUse < b->lastUse;
    }));
  }
  kept.push_back(std::make_unique<KeptListing>());
  kept.back()->folder = identity;
  return kept.back().get();
}

// The listings belong to the process that made them: a child forked from it
// shares its watch's queue, and the events either reads the other never sees.
bool InOwnProcess() {
  static const pid_t owner = ::getpid();
  return ::getpid() == owner;
}

void Forget(const KeptListing* listing) {
  std::erase_if(Kept(), [listing](const auto& k) { return k.get() == listing; });
}

}  // namespace

int NamesOfFolder(const Folder& folder, FolderNames& names) {
  if (!InOwnProcess()) return names.ListFrom(folder);
  HandOutFolderEvents();
  const FileStatus own = folder.OwnStatus();
  KeptListing* kept = own.isFolder ? KeptFor(folder, own.identity) : nullptr;
  if (kept == nullptr) return names.ListFrom(folder);
  if (!kept->current && !ListWatched(*kept, folder)) {
    Forget(kept);
    return names.ListFrom(folder);
  }
  static std::uint64_t uses = 0;
  kept->lastUse = ++uses;
  names = kept->names;
  return 0;
}

}  // namespace mkt
