#include "shell/scope.h"

#include <algorithm>

namespace orvanta {
namespace {

/// Both as given and with links resolved, since callers ask about either.
void add_spellings(Guarded<std::set<Path>>& allowed, const Path& path) {
  if (!path.is_absolute()) return;
  std::error_code error;
  const Path resolved = std::filesystem::weakly_canonical(path, error);
  allowed.lock()->insert({tidy_path(path), tidy_path(error ? path : resolved)});
}

}  // namespace

void PathScope::allow_file(const Path& file) { add_spellings(files_, file); }

void PathScope::allow_directory(const Path& folder) { add_spellings(folders_, folder); }

bool PathScope::allows(const Path& path) const {
  if (has_parent_component(path)) return false;
  if (files_.lock()->contains(tidy_path(path))) return true;
  return std::ranges::any_of(*folders_.lock(), [&](const Path& folder) { return path_starts_with(path, folder); });
}

}  // namespace orvanta
