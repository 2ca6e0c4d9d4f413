/*
 * Turns inotify events into changes with paths relative to the root. inotify watches single
 * folders, so `watch` walks the tree and gives each folder its own watch, and `folders_` maps the
 * watch number back to the path. `wait` reads one batch of events and hands each to `take_event`,
 * which also keeps the map in step as folders appear, move and vanish. `watch` has to come before
 * `wait`.
 */
#include "platform/watcher.h"

#include <poll.h>
#include <sys/inotify.h>

#include "base/error.h"
#include "base/walk.h"

namespace orvanta {
namespace {

constexpr uint32_t kAppeared = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kVanished = IN_DELETE | IN_MOVED_FROM;
// The last two flags refuse a watch on a file or a symbolic link, so watching cannot leave the
// tree through a link.
constexpr uint32_t kWatchMask = kAppeared | kVanished | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string below(const std::string& folder, std::string_view name) { return Path(folder) / name; }

}  // namespace

FolderWatcher::FolderWatcher() : inotify_(Descriptor::checked(inotify_init1(IN_CLOEXEC))) {}

void FolderWatcher::watch(const Path& root, NameFilter ignores) {
  root_ = root;
  ignores_ = std::move(ignores);
  if (!add_watch("")) throw OsError();
  // The null list keeps what exists already from being reported.
  watch_below("", nullptr);
}

std::vector<FileChange> FolderWatcher::wait(const Deadline& deadline, const std::stop_token& stop) {
  const std::stop_callback on_stop(stop, [this] { stopped_.wake(); });
  pollfd ready[] = {{inotify_.get(), POLLIN}, {stopped_.get(), POLLIN}};
  // Changes that are ready are still returned when the stop comes at the same time.
  if (poll(ready, std::size(ready), deadline.poll_millis()) <= 0 || !ready[0].revents) return {};

  alignas(inotify_event) char buffer[64 * 1024];
  std::vector<FileChange> changes;
  for (std::string_view rest = inotify_.read_some(buffer); !rest.empty();) {
    const auto* event = reinterpret_cast<const inotify_event*>(rest.data());
    take_event(event->wd, event->mask, event->len > 0 ? event->name : "", changes);
    // The kernel delivers whole events only. `len` counts the zero bytes that pad the name, so
    // this lands on the next header.
    rest.remove_prefix(sizeof(inotify_event) + event->len);
  }
  return changes;
}

bool FolderWatcher::add_watch(const std::string& folder) {
  const int watch = inotify_add_watch(inotify_.get(), (folder.empty() ? root_ : root_ / folder).c_str(), kWatchMask);
  if (watch >= 0) folders_[watch] = folder;
  return watch >= 0;
}

// A folder that cannot be watched is skipped without an error. An entry created during the walk
// can be reported twice, by the walk and by its own event.
void FolderWatcher::watch_below(const std::string& folder, std::vector<FileChange>* found) {
  walk(root_ / folder, [&](const WalkEntry& entry) {
    if (ignores_(entry.name)) return WalkStep::skip_children;
    const std::string path = below(folder, entry.relative);
    if (entry.kind == FileKind::directory) add_watch(path);
    if (found) found->push_back({path, ChangeKind::create});
    return WalkStep::proceed;
  });
}

void FolderWatcher::forget_tree(const std::string& folder) {
  std::erase_if(folders_, [&](const auto& watched) {
    // The slash keeps a sibling: forgetting "a" drops "a/b" but not "ab".
    if (watched.second != folder && !watched.second.starts_with(folder + '/')) return false;
    inotify_rm_watch(inotify_.get(), watched.first);
    return true;
  });
}

void FolderWatcher::take_event(int watch, uint32_t mask, std::string_view name, std::vector<FileChange>& changes) {
  // After an overflow nobody knows what changed, so everything is reported as new.
  if (mask & IN_Q_OVERFLOW) return watch_below("", &changes);
  // The kernel has dropped this watch, as it does when the folder is deleted.
  if (mask & IN_IGNORED) folders_.erase(watch);
  const auto folder = folders_.find(watch);
  if (folder == folders_.end() || name.empty() || ignores_(name)) return;

  const std::string path = below(folder->second, name);
  const auto kind = mask & kAppeared ? ChangeKind::create : mask & kVanished ? ChangeKind::remove : ChangeKind::modify;
  changes.push_back({path, kind});
  if (!(mask & IN_ISDIR)) return;
  // A watch follows its folder to the new place and would go on reporting under the old path.
  if (mask & IN_MOVED_FROM) forget_tree(path);
  // A new folder can fill before its watch is in place.
  if (kind == ChangeKind::create && add_watch(path)) watch_below(path, &changes);
}

}  // namespace orvanta
