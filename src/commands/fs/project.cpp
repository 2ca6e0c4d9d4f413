/*
 * Opens a project and hands its root to the other commands. The folder is resolved and checked
 * before it is stored, so a refused one leaves the earlier project open; access for the page is
 * granted last.
 */
#include "commands/fs/project.h"

#include "base/files.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"

namespace orvanta::fs {

void set_project_path(App& app, ProjectState& state, const Path& path) {
  const Path root = attempt("Invalid project path: ", [&] { return canonical_path(path); });
  if (!is_dir(root)) fail("Project path must be a directory");
  check_workspace_location(root);
  state.root.exchange(root);
  app.fs_scope().allow_directory(root);
  app.asset_scope().allow_directory(root);
}

Path current_project_root(const ProjectState& state) {
  // Works on a copy, so opening another project meanwhile cannot change it.
  if (const auto root = state.root.copy()) return *root;
  fail("No project open");
}

Path resolve_project_directory(const ProjectState& state, const Path& path) {
  Path folder = resolve_path_within_root(path, current_project_root(state));
  if (!is_dir(folder)) fail("Directory not found: {}", path);
  return folder;
}

}  // namespace orvanta::fs
