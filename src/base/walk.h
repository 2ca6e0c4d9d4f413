// Walks a folder depth first, each level sorted by name. Links are reported and never followed.
#pragma once

#include <functional>

#include "base/files.h"

namespace orvanta {

struct WalkEntry {
  Path path;
  std::string relative;  ///< From the root of the walk, joined with "/".
  std::string name;
  FileKind kind;
  size_t depth;  ///< 1 for the root's own entries.
};

enum class WalkStep { proceed, skip_children, stop };

struct WalkOptions {
  size_t max_depth = SIZE_MAX;
  /// Otherwise a folder that cannot be read counts as empty.
  bool fail_on_unreadable = false;
};

/// Visits every entry below `root`, a folder before its content.
void walk(const Path& root, const std::function<WalkStep(const WalkEntry&)>& visit, WalkOptions options = {});

}  // namespace orvanta
