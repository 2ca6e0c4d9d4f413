// Changes on disk below one folder, through inotify. The watcher has no thread: its owner asks for changes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/descriptor.h"

namespace orvanta {

enum class ChangeKind { create, modify, remove };

struct FileChange {
  std::string path;  ///< Relative to the watched folder.
  ChangeKind kind;   ///< A move is a removal at the old name and a creation at the new.
};

class FolderWatcher {
 public:
  using NameFilter = std::function<bool(std::string_view name)>;

  /// Throws `OsError`.
  FolderWatcher();

  /// Watches `root` and its subfolders, later ones too. An entry that `ignores` is neither reported nor entered.
  /// Throws `OsError` when `root` itself cannot be watched.
  void watch(const Path& root, NameFilter ignores);

  /// Waits for changes; empty when the deadline or the stop came first.
  std::vector<FileChange> wait(const Deadline& deadline, const std::stop_token& stop);

 private:
  bool add_watch(const std::string& folder);
  void watch_below(const std::string& folder, std::vector<FileChange>* found);
  void forget_tree(const std::string& folder);
  void take_event(int watch, uint32_t mask, std::string_view name, std::vector<FileChange>& changes);

  Descriptor inotify_;
  Waker stopped_;
  Path root_;
  NameFilter ignores_;
  std::map<int, std::string> folders_;
};

}  // namespace orvanta
