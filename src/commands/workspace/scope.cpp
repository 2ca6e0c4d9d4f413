/*
 * Decides whether a folder may be used as a workspace. The allowed roots are gathered afresh on
 * each call from the library's projects, the two states that enter_workspace sets, the library's
 * own workspace folder and the Word sessions. The folder and the roots are brought to one
 * canonical form, and the folder must lie under one of them.
 */
#include "commands/workspace/scope.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/project.h"
#include "commands/fs/workspace.h"
#include "commands/library/projects/projects.h"
#include "commands/workspace/active.h"

namespace orvanta::workspace {
namespace {

constexpr std::string_view kOutsideEveryWorkspace = "当前未激活论文项目工作区，请先选择或创建研究项目";

std::vector<Path> research_project_folders(App& app) {
  std::vector<Path> folders;
  // If the projects cannot be listed, the result is empty and the other roots still count.
  const auto projects = if_possible([&] { return library_list_research_projects(app.state<library::LibraryState>()); });
  for (const library::ResearchProjectDto& project : projects.value_or(std::vector<library::ResearchProjectDto>{})) {
    if (project.workspace_dir) folders.emplace_back(*project.workspace_dir);
  }
  return folders;
}

/// Links resolved; a missing tail stays as it is written, and ".." in it is refused.
Path canonical_folder(const Path& folder) {
  const Path absolute = std::filesystem::absolute(folder);
  if (const auto existing = if_possible([&] { return canonical_path(absolute); })) return *existing;
  return fs::normalize_absolute_path(absolute);
}

/// Each in canonical form where it exists.
std::vector<Path> workspace_roots(App& app) {
  std::vector<Path> roots = research_project_folders(app);
  if (const auto active = app.state<ActiveWorkspaceState>().folder.copy()) roots.push_back(*active);
  if (const auto project = app.state<fs::ProjectState>().root.copy()) roots.push_back(*project);
  if (const auto own = if_possible(library::library_paths)) roots.push_back(own->workspaces);
  if (const auto runtime = if_possible(fs::opencode_runtime_dir)) roots.push_back(*runtime / "word-workspaces");
  // Both sides of the comparison need the same form: if "/papers" links to "/disk/papers", the
  // folder arrives as "/disk/papers/x" and an unresolved root would not match. A root that cannot
  // be resolved is kept as written.
  for (Path& root : roots) root = if_possible([&] { return canonical_folder(root); }).value_or(root);
  return roots;
}

}  // namespace

Path check_workspace_scope(App& app, const Path& folder) {
  if (folder.empty() || contains(folder.native(), '\0')) fail("{}", kOutsideEveryWorkspace);
  Path canonical = canonical_folder(folder);
  const std::vector<Path> roots = workspace_roots(app);
  if (std::ranges::none_of(roots, [&](const Path& root) { return path_starts_with(canonical, root); })) {
    fail("{}", kOutsideEveryWorkspace);
  }
  // Lying under a root is not enough: the resolved folder must also pass this test.
  fs::check_workspace_location(canonical);
  return canonical;
}

}  // namespace orvanta::workspace
