// The check that every path from the page or the agent passes before anything is opened. Each function gives the
// vetted path in canonical form or throws the refusal. It keeps no state and describes the disk at the time of the
// call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/path.h"

namespace orvanta::fs {

/// The entry to delete or move is the root itself.
class RootRefused : public Error {
 public:
  RootRefused() : Error("Access denied: cannot unlink root directory") {}
};

/// `path`, absolute or relative to `root`, with its links resolved; it must lie inside `root`. Its tail may be missing.
Path resolve_path_within_root(const Path& path, const Path& root);

/// The same for an entry about to be deleted or moved: a link in the last place names the link itself.
Path resolve_unlink_target(const Path& path, const Path& root);

/// The canonical form of an absolute path anywhere, also when its tail is missing.
Path normalize_absolute_path(const Path& path);

std::optional<Path> normalize_path_lenient(const Path& path);

/// Ignores letter case, which suits lists that refuse. To grant access use `path_starts_with`.
bool path_is_within(const Path& path, const Path& base);

bool is_sensitive_system_path(const Path& path);

/// Refuses system and credential folders, and anything at or below an entry of `restricted`.
void check_path_not_protected(const std::vector<Path>& restricted, const Path& path);

std::vector<Path> restricted_config_paths(const std::optional<Path>& config_dir, const std::optional<Path>& data_dir,
                                          const std::vector<std::string>& extra_names);

}  // namespace orvanta::fs
