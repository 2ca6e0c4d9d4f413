// Tells the page about changes on disk with "file-changed" events: in batches of 150 ms, each path once per batch,
// and nothing about build by-products. There is at most one watch.
#pragma once

#include <thread>

#include "commands/fs/project.h"

namespace orvanta::fs {

struct WatcherState {
  Guarded<std::jthread> watch;
};

/// Replaces any earlier watch.
void watch_directory(App& app, WatcherState& state, ProjectState& project, const Path& path);

/// Once this returns no further event is sent; changes waiting in a batch are dropped.
void stop_project_watcher(WatcherState& state);

}  // namespace orvanta::fs
