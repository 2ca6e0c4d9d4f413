/*
 * Decides whether an absolute path outside the open project may be used. The text is checked
 * first, then the path is resolved through the roots or, failing those, the scope. The protected
 * list comes last and is applied to the resolved path, so it also overrules an authorised root.
 */
#include "commands/fs/external_path.h"

#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "platform/folders.h"

namespace orvanta::fs {
namespace {

Path resolve_in_roots_or_scope(const Path& path, const std::vector<Path>& roots, const PathScope& scope) {
  for (const Path& root : roots) {
    // A refusal by one root is swallowed so that the next can be tried.
    if (const auto inside = if_possible([&] { return resolve_path_within_root(path, root); })) return *inside;
  }
  if (!scope.allows(path)) fail("Access denied: path is outside authorized directories");
  Path resolved = normalize_absolute_path(path);
  // Asked again after resolving, because a link inside an allowed folder may point out of it.
  if (!scope.allows(resolved)) fail("Access denied: symlink target is outside permitted scope");
  return resolved;
}

}  // namespace

std::vector<Path> authorized_roots(const ProjectState& project) {
  std::vector<Path> roots;
  if (auto root = project.root.copy()) roots.push_back(std::move(*root));
  if (const auto data = if_possible(app_data_dir)) roots.insert(roots.end(), {*data / "workspaces", *data / "library"});
  for (const UserFolder folder : {UserFolder::documents, UserFolder::desktop, UserFolder::downloads}) {
    if (auto path = user_folder(folder)) roots.push_back(std::move(*path));
  }
  return roots;
}

std::vector<Path> protected_app_paths() {
  const auto data_dir = if_possible(app_data_dir);
  auto paths = restricted_config_paths(if_possible(app_config_dir), data_dir, {"library.db"});
  if (data_dir) paths.push_back(*data_dir / "library/nerith_library.sqlite3");
  // Callers compare these with resolved paths, so links are resolved here too; an entry that
  // cannot be normalised stays as it was.
  for (Path& path : paths) path = normalize_path_lenient(path).value_or(path);
  return paths;
}

Path authorize_external_path(const Path& path, const std::vector<Path>& roots, const PathScope& scope) {
  if (is_blank(path.native()) || contains(path.native(), '\0')) fail("Invalid path: empty or contains NUL");
  if (!path.is_absolute()) fail("Access denied: path must be absolute");
  if (has_parent_component(path)) fail("Access denied: path traversal '..' is not allowed");
  Path resolved = resolve_in_roots_or_scope(path, roots, scope);
  check_path_not_protected(protected_app_paths(), resolved);
  return resolved;
}

}  // namespace orvanta::fs
