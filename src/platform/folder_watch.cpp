#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mkt {
namespace {

static_assert(folder_event::kNameMade == IN_CREATE && folder_event::kNameRemoved == IN_DELETE &&
              folder_event::kNameMovedOut == IN_MOVED_FROM &&
              folder_event::kNameMovedIn == IN_MOVED_TO &&
              folder_event::kFolderRemoved == IN_DELETE_SELF &&
              folder_event::kFolderMoved == IN_MOVE_SELF && folder_event::kAttributes == IN_ATTRIB);

struct Watcher {
  std::uint64_t id = 0;
  int wd = -1;  // the kernel's watch; -1 once it went with its folder
  std::uint32_t mask = 0;
  FolderEvent onEvent;
};

std::vector<Watcher>& Watchers() {
  static std::vector<Watcher> watchers;
  return watchers;
}

int Inotify() {
  static const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return fd;
}

// Events the kernel sends whether asked for or not.
constexpr std::uint32_t kAlwaysTold = IN_IGNORED | IN_Q_OVERFLOW;

struct Delivery {
  std::uint64_t id;
  std::uint32_t mask;
  std::string name;
};

void Collect(const inotify_event& event, std::vector<Delivery>& out) {
  const std::string name = event.len > 0 ? std::string(event.name) : std::string();
  for (Watcher& watcher : Watchers()) {
    const bool overflow = (event.mask & IN_Q_OVERFLOW) != 0 && watcher.wd >= 0;
    if (!overflow && (watcher.wd < 0 || watcher.wd != event.wd)) continue;
    if ((event.mask & (watcher.mask | kAlwaysTold)) == 0) continue;
    out.push_back({watcher.id, event.mask, name});
  }
  // The kernel dropped the watch: its number may come back for another folder.
  if ((event.mask & IN_IGNORED) != 0) {
    for (Watcher& watcher : Watchers()) {
      if (watcher.wd == event.wd) watcher.wd = -1;
    }
  }
}

}  // namespace

bool FolderWatch::Start(int folderFd, std::uint32_t mask, FolderEvent onEvent) {
  Stop();
  if (Inotify() < 0 || folderFd < 0) return false;
  // The folder by its descriptor: the watch follows the folder held, not a
  // name. Watchers of one folder share the kernel's watch, each mask added.
  const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
  const int wd = ::inotify_add_watch(Inotify(), self.c_str(), mask | IN_MASK_ADD | IN_ONLYDIR);
  if (wd < 0) return false;
  static std::uint64_t lastId = 0;
  id_ = ++lastId;
  Watchers().push_back({id_, wd, mask, std::move(onEvent)});
  return true;
}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
  if (this != &other) {
    Stop();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void FolderWatch::Redirect(FolderEvent onEvent) {
  std::vector<Watcher>& watchers = Watchers();
  const auto mine = std::find_if(watchers.begin(), watchers.end(),
                                 [this](const Watcher& w) { return w.id == id_; });
  if (mine != watchers.end()) mine->onEvent = std::move(onEvent);
}

void FolderWatch::Stop() {
  if (id_ == 0) return;
  std::vector<Watcher>& watchers = Watchers();
  const auto mine = std::find_if(watchers.begin(), watchers.end(),
                                 [this](const Watcher& w) { return w.id == id_; });
  id_ = 0;
  if (mine == watchers.end()) return;
  const int wd = mine->wd;
  watchers.erase(mine);
  // The kernel's watch stays while another watcher of the folder uses it.
  const bool shared =
      std::any_of(watchers.begin(), watchers.end(), [wd](const Watcher& w) { return w.wd == wd; });
  if (wd >= 0 && !shared) static_cast<void>(::inotify_rm_watch(Inotify(), wd));
}

int FolderWatchDescriptor() {
  return Inotify();
}

void HandOutFolderEvents() {
  if (Inotify() < 0) return;
  std::vector<Delivery> deliveries;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(Inotify(), buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      Collect(*event, deliveries);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // Handed out once all are read: a watcher may stop itself or others, or
  // start new watches, from its function.
  for (const Delivery& delivery : deliveries) {
    const std::vector<Watcher>& watchers = Watchers();
    const auto it = std::find_if(watchers.begin(), watchers.end(),
                                 [&](const Watcher& w) { return w.id == delivery.id; });
    if (it == watchers.end()) continue;
    const FolderEvent onEvent = it->onEvent;
    if (onEvent) onEvent(delivery.mask, delivery.name);
  }
}

}  // namespace mkt
