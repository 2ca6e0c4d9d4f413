/*
 * Sets the rules for where a project may live and which names are accepted in it. Some functions
 * throw a refusal, the template check returns nothing for a bad path, and the segment cleaner
 * turns any text into a usable name.
 */
#include "commands/fs/workspace.h"

#include "base/error.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "platform/folders.h"

namespace orvanta::fs {
namespace {

constexpr std::string_view kIgnoredFolders[] = {"node_modules",      ".git",   ".next", "dist",   "build",
                                                "__pycache__",       ".cache", "out",   "target", ".venv",
                                                kPaperVersionsFolder};
constexpr size_t kMaxSegmentChars = 48;
constexpr size_t kMaxTemplatePathBytes = 400;
constexpr size_t kMaxTemplatePathSegments = 24;

Path data_dir() { return attempt("无法获取应用数据目录: ", app_data_dir); }

bool is_device_name(std::string_view segment) {
  constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  constexpr std::string_view kPortNumbers[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "¹", "²", "³"};
  // Only the part before the first dot counts, so "nul.txt" and "com1.tar.gz" are devices, while
  // "COM10" is not because "10" is no entry of the list.
  const std::string stem = ascii_upper(segment.substr(0, segment.find('.')));
  if (is_one_of(stem, kDevices)) return true;
  return (stem.starts_with("COM") || stem.starts_with("LPT")) && is_one_of(stem.substr(3), kPortNumbers);
}

/// The root folder, the home folder and the folders on the way to it hold every credential of the user.
bool holds_home(const Path& folder) {
  const auto home = if_possible([] { return normalize_path_lenient(home_dir()).value_or(home_dir()); });
  // The home folder is tested against the candidate, not the reverse: with home /home/u, /home is
  // refused and /home/u/work is accepted.
  return !folder.has_relative_path() || (home && path_starts_with(*home, folder));
}

bool is_portable_segment(std::string_view segment) {
  // The dot rule also refuses "." and "..", and the empty rule refuses a leading or doubled slash.
  if (segment.empty() || segment.ends_with('.') || segment.ends_with(' ')) return false;
  if (segment.find_first_of("<>:\"\\|?*") != segment.npos) return false;
  return std::ranges::none_of(to_chars(segment), is_control) && !is_device_name(segment);
}

}  // namespace

void check_workspace_location(const Path& folder) {
  if (is_sensitive_system_path(folder) || holds_home(folder)) fail("拒绝使用系统敏感目录作为研究项目工作区");
  for (const Path& entry : restricted_config_paths(if_possible(app_config_dir), if_possible(app_data_dir), {})) {
    // Callers pass a canonical folder, so the entries need their links resolved to match it.
    const Path restricted = normalize_path_lenient(entry).value_or(entry);
    if (path_is_within(folder, restricted)) fail("拒绝使用应用配置目录作为研究项目工作区");
  }
}

void reject_paper_versions_path(const Path& path) {
  for (const Path& component : path) {
    if (equals_ignore_ascii_case(component.native(), kPaperVersionsFolder)) fail("历史论文版本为只读文件");
  }
}

bool is_ignored_folder_name(std::string_view name) { return is_one_of(name, kIgnoredFolders); }

std::string sanitize_path_segment(std::string_view text) {
  std::string segment;
  // Goes by characters, not bytes, so each non-ASCII one gives a single underscore: "论文 v1.2"
  // becomes "___v1_2".
  for (char32_t c : to_chars(first_chars(trim(text), kMaxSegmentChars))) {
    segment += is_ascii_alnum(c) || c == '-' ? static_cast<char>(c) : '_';
  }
  return segment.empty() ? "default" : segment;
}

Path opencode_runtime_dir() { return data_dir() / "opencode-runtime"; }

Path resolve_project_workspace_dir(std::string_view project_id, const std::optional<std::string>& custom_dir) {
  // A custom folder that is not blank wins, and the project id is then unused.
  if (const auto custom = non_blank(custom_dir)) return *custom;
  return data_dir() / "workspaces" / sanitize_path_segment(project_id);
}

std::optional<std::string> validate_template_relative_path(std::string_view path) {
  // One trailing slash is accepted; "a//" still ends in an empty segment and is refused.
  if (path.ends_with('/')) path.remove_suffix(1);
  const auto segments = split(path, "/");
  if (path.size() > kMaxTemplatePathBytes || segments.size() > kMaxTemplatePathSegments) return std::nullopt;
  if (!std::ranges::all_of(segments, is_portable_segment)) return std::nullopt;
  return std::string(path);
}

}  // namespace orvanta::fs
