/*
 * Runs one background thread that gathers disk changes into a batch and sends them to the page
 * when the batch's time is up. WatcherState owns the thread; assigning an empty jthread asks it to
 * stop and waits for it.
 */
#include "commands/fs/project_watcher.h"

#include <unordered_map>

#include "base/record.h"
#include "base/text.h"
#include "commands/fs/workspace.h"
#include "platform/watcher.h"

namespace orvanta {
ORVANTA_ENUM(ChangeKind, create, modify, remove)
ORVANTA_RECORD(FileChange, snake_case, path, kind)
}  // namespace orvanta

namespace orvanta::fs {
namespace {

constexpr Duration kBatchWindow = 150ms;
// Compared with a lowered path, so entries must be in lower case. ".tmp" also hides the atomic
// writer's temporary files.
constexpr std::string_view kIgnoredEndings[] = {
    ".aux", ".log", ".out", ".fls", ".fdb_latexmk", ".synctex.gz", ".toc", ".lof", ".lot", ".bbl",
    ".blg", ".nav", ".snm", ".vrb", ".bcf",         ".run.xml",    ".idx", ".ind", ".ilg", ".tmp"};

bool is_by_product(std::string_view path) {
  const std::string lower = ascii_lower(path);
  return std::ranges::any_of(kIgnoredEndings, [&](std::string_view ending) { return lower.ends_with(ending); });
}

/// Changes in the order in which their paths first appeared.
class Batch {
 public:
  void add(const FileChange& change) {
    // Only the first change starts the clock, so a steady stream cannot put the batch off.
    if (changes_.empty()) deadline_ = Deadline(kBatchWindow);
    // The current size is the index the change gets if its path is new.
    const auto [position, is_new] = positions_.try_emplace(change.path, changes_.size());
    if (is_new) return changes_.push_back(change);
    ChangeKind& kind = changes_[position->second].kind;
    // A create followed by a modify stays a create, as the page has not heard of the file yet.
    // Otherwise the later kind wins: create then remove gives remove.
    if (kind != ChangeKind::create || change.kind != ChangeKind::modify) kind = change.kind;
  }

  const Deadline& deadline() const { return deadline_; }
  const std::vector<FileChange>& changes() const { return changes_; }

 private:
  std::vector<FileChange> changes_;
  std::unordered_map<std::string, size_t> positions_;
  Deadline deadline_;
};

void run_watch_debouncer(App& app, FolderWatcher& watcher, const std::stop_token& stop) {
  Batch batch;
  while (!stop.stop_requested()) {
    if (batch.deadline().passed()) {
      for (const FileChange& change : batch.changes()) app.emit("file-changed", change);
      batch = Batch();
    }
    for (const FileChange& change : watcher.wait(batch.deadline(), stop)) {
      if (!is_by_product(change.path)) batch.add(change);
    }
  }
}

}  // namespace

void watch_directory(App& app, WatcherState& state, ProjectState& project, const Path& path) {
  // Resolved before the old watch is ended, so a bad path leaves that one running.
  const Path folder = resolve_project_directory(project, path);
  const auto watch = state.watch.lock();
  *watch = {};
  const auto watcher = attempt("Failed to create watcher: ", [] { return std::make_shared<FolderWatcher>(); });
  // Done on the calling thread so that a failure reaches the caller.
  attempt("Failed to watch directory: ", [&] { watcher->watch(folder, is_ignored_folder_name); });
  *watch = std::jthread([&app, watcher](const std::stop_token& stop) {
    run_at_thread_edge([&] { run_watch_debouncer(app, *watcher, stop); });
  });
}

void stop_project_watcher(WatcherState& state) { *state.watch.lock() = {}; }

}  // namespace orvanta::fs
