/*
 * Cleans and compares paths by their components alone, without asking the file system.
 */
#include "base/path.h"

#include <algorithm>

#include "base/text.h"

namespace orvanta {

Path tidy_path(const Path& path) {
  Path tidy;
  for (const Path& component : path) {
    // A trailing separator yields an empty last component, so "a/./b/" becomes "a/b".
    if (!component.empty() && component != ".") tidy /= component;
  }
  return tidy;
}

bool has_parent_component(const Path& path) { return is_one_of(Path(".."), path); }

std::optional<Path> relative_to(const Path& path, const Path& base) {
  const Path whole = tidy_path(path);
  const Path prefix = tidy_path(base);
  auto [rest, unmatched] = std::mismatch(whole.begin(), whole.end(), prefix.begin(), prefix.end());
  // Stopping short of the end of `prefix` means a component differed or `path` ran out: "a/bc" is
  // not under "a/b".
  if (unmatched != prefix.end()) return std::nullopt;
  Path relative;
  for (; rest != whole.end(); ++rest) relative /= *rest;
  return relative;
}

std::string lower_extension(const Path& path) { return ascii_lower(trim_start(path.extension().native(), ".")); }

}  // namespace orvanta
