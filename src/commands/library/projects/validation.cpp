#include "commands/library/projects/validation.h"

#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/library/store/database.h"
#include "platform/folders.h"

namespace orvanta::library {

bool could_escape_folder(std::string_view text) { return contains(text, "..") || contains(text, '\0'); }

std::string validate_safe_text(std::string_view label, std::string_view value) {
  if (is_blank(value)) fail("{}不能为空", label);
  if (could_escape_folder(value) || contains(value, '/') || contains(value, '\\')) fail("{}包含非法路径字符", label);
  return trimmed(value);
}

void check_workspace_location(const Path& folder) {
  if (fs::is_sensitive_system_path(folder)) fail("拒绝使用系统敏感目录作为研究项目工作区");
  for (const Path& entry : fs::restricted_config_paths(if_possible(app_config_dir), if_possible(app_data_dir), {})) {
    const Path restricted = fs::normalize_path_lenient(entry).value_or(entry);
    if (fs::path_is_within(folder, restricted)) fail("拒绝使用应用配置目录作为研究项目工作区");
  }
}

std::optional<std::string> validate_project_workspace_dir(const std::optional<std::string>& folder) {
  const auto text = non_blank(folder);
  if (!text) return std::nullopt;
  if (could_escape_folder(*text)) fail("工作区路径包含非法路径穿越字符 (..)");
  if (Path(*text).is_relative()) return fs::resolve_path_within_root(*text, library_paths().workspaces);
  const Path normalized = fs::normalize_absolute_path(*text);
  check_workspace_location(normalized);
  return normalized;
}

}  // namespace orvanta::library
