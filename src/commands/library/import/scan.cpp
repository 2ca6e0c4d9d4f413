/*
 * Gathers scan items from the given paths: each is authorized, then added directly as a file or
 * walked as a folder, and every file found goes to build_scan_item. One Scan serves the whole
 * call, so the item limit and the duplicate check span all the paths.
 */
#include "commands/library/import/scan.h"

#include "base/text.h"
#include "base/walk.h"
#include "commands/fs/external_path.h"
#include "commands/fs/path_guard.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxItems = 50;
constexpr size_t kMaxDepth = 4;
constexpr std::string_view kSkippedNames[] = {".git",  ".ssh",   ".aws",   "dist",        ".venv",       ".next",
                                              "build", "target", ".gnupg", "__pycache__", "node_modules"};

class Scan {
 public:
  void add(const Path& path) {
    if (is_file(path)) add_file(path);
    if (is_dir(path)) walk(path, std::bind_front(&Scan::visit, this), {.max_depth = kMaxDepth});
  }

  bool is_full() const { return items_.size() >= kMaxItems; }
  std::vector<ExploreScanItem> finish() { return std::move(items_); }

 private:
  void add_file(const Path& file) {
    // A file may be named itself and also lie in a named folder. Checking first saves reading it
    // twice.
    if (std::ranges::count(items_, file, &ExploreScanItem::path) > 0) return;
    if (auto item = build_scan_item(file)) items_.push_back(std::move(*item));
  }

  bool may_walk(const Path& path) const {
    const auto is_skipped = [](const Path& name) { return is_one_of(name.native(), kSkippedNames); };
    // Whole components are compared: "build" is skipped, "builds" is not.
    return std::none_of(path.begin(), path.end(), is_skipped) &&
           if_possible([&] { fs::check_path_not_protected(restricted_, path); });
  }

  WalkStep visit(const WalkEntry& entry) {
    // Returned for a refused file as well, which is thereby left out.
    if (!may_walk(entry.path)) return WalkStep::skip_children;
    if (entry.kind == FileKind::file) add_file(entry.path);
    return is_full() ? WalkStep::stop : WalkStep::proceed;
  }

  std::vector<Path> restricted_ = fs::protected_app_paths();
  std::vector<ExploreScanItem> items_;
};

}  // namespace

std::vector<ExploreScanItem> explore_scan_paths(App& app, fs::ProjectState& project, const std::vector<Path>& paths) {
  const std::vector<Path> roots = fs::authorized_roots(project);
  Scan scan;
  for (const Path& path : paths) {
    // Wrapped one path at a time, so that a refused path does not end the scan of the others.
    if_possible([&] { scan.add(fs::authorize_external_path(path, roots, app.fs_scope())); });
    if (scan.is_full()) break;
  }
  return scan.finish();
}

}  // namespace orvanta::library
