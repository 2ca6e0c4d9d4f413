#include "shell/scope.h"

#include <algorithm>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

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

std::optional<Path> PathScope::resolve(const Path& path) const {
  if (!path.is_absolute() || has_parent_component(path) || contains(path.native(), '\0')) return std::nullopt;
  const Path whole = tidy_path(path);
  Path existing = whole;
  // A link that leads nowhere counts as existing, and so fails to resolve instead of passing as a missing file.
  while (existing.has_relative_path() && !path_exists(existing, Links::keep)) existing = existing.parent_path();
  const auto real = if_possible([&] { return canonical_path(existing); });
  if (!real) return std::nullopt;
  const Path resolved = tidy_path(*real / relative_to(whole, existing).value());
  return allows(resolved) ? std::optional(resolved) : std::nullopt;
}

}  // namespace orvanta
