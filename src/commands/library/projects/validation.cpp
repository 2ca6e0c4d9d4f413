/*
 * Decides which names and folders a project may have. Names must hold no path characters at all,
 * while a folder is resolved to a path that is either inside the workspaces or absolute and
 * accepted by check_workspace_location.
 */
#include "commands/library/projects/validation.h"

#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/library/store/database.h"

namespace orvanta::library {

// Looks for two dots anywhere, so "v1..2" is refused as well.
bool could_escape_folder(std::string_view text) { return contains(text, "..") || contains(text, '\0'); }

std::string validate_safe_text(std::string_view label, std::string_view value) {
  if (is_blank(value)) fail("{}不能为空", label);
  if (could_escape_folder(value) || contains(value, '/') || contains(value, '\\')) fail("{}包含非法路径字符", label);
  return trimmed(value);
}

std::optional<std::string> validate_project_workspace_dir(const std::optional<std::string>& folder) {
  const auto text = non_blank(folder);
  if (!text) return std::nullopt;
  // Tested on the text as given, before any path is resolved from it.
  if (could_escape_folder(*text)) fail("工作区路径包含非法路径穿越字符 (..)");
  if (Path(*text).is_relative()) return fs::resolve_path_within_root(*text, library_paths().workspaces);
  const Path normalized = fs::normalize_absolute_path(*text);
  fs::check_workspace_location(normalized);
  return normalized;
}

}  // namespace orvanta::library
