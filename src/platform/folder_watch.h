#pragma once
// The program's one inotify descriptor, shared by everything that watches a
// folder (the locks held, the recovery copy's folders): each watcher
// registers a folder it holds open and the events it wants, and is handed
// each such event. The console's waits watch the descriptor
// (Console::SetWatch) and hand out what it holds (HandOutFolderEvents), so
// nobody looks at a folder again on a timer.

#include <cstdint>
#include <functional>
#include <string_view>

namespace mkt {

// What a watcher asks to hear of (inotify's bits, which the events carry).
namespace folder_event {
inline constexpr std::uint32_t kNameMade = 0x100;       // IN_CREATE
inline constexpr std::uint32_t kNameRemoved = 0x200;    // IN_DELETE
inline constexpr std::uint32_t kNameMovedOut = 0x40;    // IN_MOVED_FROM
inline constexpr std::uint32_t kNameMovedIn = 0x80;     // IN_MOVED_TO
inline constexpr std::uint32_t kFolderRemoved = 0x400;  // IN_DELETE_SELF
inline constexpr std::uint32_t kFolderMoved = 0x800;    // IN_MOVE_SELF
inline constexpr std::uint32_t kAttributes = 0x4;       // IN_ATTRIB: owner or mode changed
inline constexpr std::uint32_t kAnyName = kNameMade | kNameRemoved | kNameMovedOut | kNameMovedIn;
inline constexpr std::uint32_t kFolderGone = kFolderRemoved | kFolderMoved;
}  // namespace folder_event

// An event of a watched folder: its bits, and the name in the folder it
// concerns (empty for the folder itself). Two reach every watcher they
// concern, asked for or not, with no name: the watch went with its folder,
// and events were lost (anything may have happened).
using FolderEvent = std::function<void(std::uint32_t mask, std::string_view name)>;

// One watcher's registration, kept while it lives.
class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch() { Stop(); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  // The registration moves with no call to the system; a watcher that
  // moves gives it its new function (Redirect).
  FolderWatch(FolderWatch&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  FolderWatch& operator=(FolderWatch&& other) noexcept;

  // Watches the folder open on folderFd for the events in mask; false (and
  // nothing watched) when the system gives no watch: the watcher must then
  // look for itself.
  bool Start(int folderFd, std::uint32_t mask, FolderEvent onEvent);
  void Stop();
  // The events go to this function from now on.
  void Redirect(FolderEvent onEvent);
  bool Active() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

// The descriptor the console's waits watch; negative when the system gives none.
int FolderWatchDescriptor();
// Reads every event waiting, never waiting for one, and hands each to the
// watchers of its folder. A watcher may start or stop watches meanwhile.
void HandOutFolderEvents();

}  // namespace mkt
