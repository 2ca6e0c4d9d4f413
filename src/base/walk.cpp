/*
 * Visits a folder tree by recursion. Each entry goes to the visitor first, and its answer decides
 * whether the folder behind it is listed, skipped, or the whole walk ends.
 */
#include "base/walk.h"

#include "base/error.h"

namespace orvanta {
namespace {

std::vector<DirEntry> entries_of(const Path& folder, const WalkOptions& options) {
  if (options.fail_on_unreadable) return list_dir(folder);
  return if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{});
}

/// False once the visitor has asked to stop.
bool walk_below(const WalkEntry& folder, const std::function<WalkStep(const WalkEntry&)>& visit,
                const WalkOptions& options) {
  // With a maximum of 1 the root's entries are visited, but no folder among them is opened.
  if (folder.depth >= options.max_depth) return true;
  const std::string prefix = folder.depth == 0 ? "" : folder.relative + '/';
  for (const auto& [name, kind] : entries_of(folder.path, options)) {
    const WalkEntry entry{folder.path / name, prefix + name, name, kind, folder.depth + 1};
    const WalkStep step = visit(entry);
    if (step == WalkStep::stop) return false;
    // A stop deeper down returns false through each level, so no further sibling is visited.
    if (step == WalkStep::proceed && kind == FileKind::directory && !walk_below(entry, visit, options)) return false;
  }
  return true;
}

}  // namespace

void walk(const Path& root, const std::function<WalkStep(const WalkEntry&)>& visit, WalkOptions options) {
  walk_below({.path = root, .kind = FileKind::directory, .depth = 0}, visit, options);
}

}  // namespace orvanta
