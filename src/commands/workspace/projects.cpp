/*
 * Creates or reopens the folder of a paper, fills it with a standard skeleton on request, and
 * makes it the current workspace. Both project commands end in enter_workspace, which sets the
 * open project and the active workspace; check_workspace_scope takes both as roots, so the file
 * commands then work in that folder. Word sessions go another way: they get a folder and a context
 * file, but leave both states alone.
 */
#include "commands/workspace/projects.h"

#include "commands/workspace/active.h"

#include <re2/re2.h>
#include <sys/stat.h>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/project.h"
#include "commands/fs/workspace.h"
#include "shell/resources.h"

namespace orvanta::workspace {
namespace {

// The inventory looks for these names, so a change here has to be made in its categories and in
// custom_skills_of too.
constexpr std::string_view kStandardFolders[] = {
    "data", "scripts", "figures", "evidence/notes", "manuscript/sections", ".opencode/skills"};

/// The files come from resources/workspace, where "{}" stands for the project's name.
void scaffold_standard_workspace(const Path& root, std::string_view project_name) {
  for (const std::string_view folder : kStandardFolders) {
    attempt(fmt::format("创建目录 {} 失败: ", folder), [&] { create_dirs(root / folder); });
  }
  for (const auto& [path, pattern] : resource_files()) {
    const auto name = strip_prefix(path, "workspace/");
    if (!name || path_exists(root / *name, Links::keep)) continue;
    // Each "{}" in a template becomes the trimmed project name, so a template cannot hold a
    // literal "{}", such as an empty group in LaTeX.
    write_bytes(root / *name, replace_all(pattern, "{}", trim(project_name)));
  }
}

WorkspaceInventory enter_workspace(App& app, const Path& root) {
  // The inventory comes first because it can fail; the open project then stays as it was.
  WorkspaceInventory inventory = build_workspace_inventory(root, std::nullopt);
  fs::set_project_path(app, app.state<fs::ProjectState>(), root);
  set_active_workspace(app.state<ActiveWorkspaceState>(), root);
  return inventory;
}

/// Accepts a UUID with or without its hyphens, in braces, or as a URN.
std::string canonical_uuid(const std::string& text) {
  static const RE2 form = [] {
    const std::string hyphenated = "[[:xdigit:]]{8}(?:-[[:xdigit:]]{4}){3}-[[:xdigit:]]{12}";
    // Doubled braces are fmt's escape. The alternatives are 32 bare digits, the hyphenated form
    // with or without the URN prefix, and the hyphenated form in braces.
    return fmt::format(R"([[:xdigit:]]{{32}}|(?:urn:uuid:)?{0}|\{{{0}\}})", hyphenated);
  }();
  if (!RE2::FullMatch(text, form)) fail("Word 会话工作区标识无效");
  std::string uuid = ascii_lower(replace_all(trim(strip_prefix(text, "urn:uuid:").value_or(text), "{}"), "-", ""));
  // From right to left, so that each position still counts digits only; the groups come out as
  // 8-4-4-4-12.
  for (const size_t position : {20, 16, 12, 8}) uuid.insert(position, "-");
  return uuid;
}

}  // namespace

WorkspaceInventory opencode_create_project_directory(App& app, const std::optional<std::string>& parent_dir,
                                                     const std::string& folder_name, const std::string& project_name,
                                                     bool scaffold_standard) {
  const auto parent = non_blank(parent_dir);
  if (parent && !is_dir(*parent)) fail("所选存放位置不存在或不是文件夹: {}", *parent);
  const Path root =
      parent ? Path(*parent) / fs::sanitize_path_segment(folder_name) : fs::resolve_project_workspace_dir(folder_name);
  attempt("无法创建项目存放目录: ", [&] { create_dirs(root.parent_path()); });
  // The last level is made with mkdir because it fails on an existing folder. Test and creation
  // are thus one step, and of two calls at once only one succeeds.
  if (mkdir(root.c_str(), 0777) < 0) {
    if (errno == EEXIST) fail("目标文件夹已存在，请更换项目名称，或打开已有文件夹：{}", root);
    fail("创建项目文件夹失败: {}", os_error_text());
  }
  if (scaffold_standard) scaffold_standard_workspace(root, project_name);
  return enter_workspace(app, root);
}

WorkspaceInventory opencode_ensure_project_workspace(App& app, const std::string& project_id,
                                                     const std::string& project_name,
                                                     const std::optional<std::string>& custom_dir,
                                                     std::optional<bool> scaffold_standard) {
  const Path root = fs::resolve_project_workspace_dir(project_id, custom_dir);
  attempt("无法创建工作区根目录: ", [&] { create_dirs(root); });
  // An absent value counts as no.
  if (scaffold_standard == true) scaffold_standard_workspace(root, project_name);
  return enter_workspace(app, root);
}

Path opencode_prepare_word_workspace(const std::string& workspace_id, const std::string& content) {
  const std::string name = canonical_uuid(workspace_id);
  const Path all_sessions = fs::opencode_runtime_dir() / "word-workspaces";
  create_dirs(all_sessions);
  // Every accepted spelling of one UUID gives the same name, so a session returns to its folder
  // and its context file is replaced.
  Path folder = fs::resolve_path_within_root(name, all_sessions);
  create_dirs(folder);
  fs::write_file_atomic(fs::resolve_path_within_root("word-context.md", folder), content);
  return folder;
}

}  // namespace orvanta::workspace
