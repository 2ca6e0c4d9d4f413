/*
 * Reads the arguments of a tool call and turns its paths into ones the tool may use. The readers
 * answer absent or unusable values with nothing or a fallback; required_text is the one that fails
 * instead.
 */
#include "commands/tool_server/tool_call.h"

#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"

namespace orvanta::tool_server {

std::optional<std::string> ToolArguments::text(std::string_view key) const { return non_blank(values_[key].text()); }

std::string ToolArguments::required_text(std::string_view key) const {
  if (const auto value = text(key)) return *value;
  fail("{} 不能为空", key);
}

std::vector<std::string> ToolArguments::texts(std::string_view key) const {
  std::vector<std::string> texts;
  for (const Json& item : values_[key].items()) {
    if (item.is_string()) texts.push_back(item.text());
  }
  return texts;
}

size_t ToolArguments::count(std::string_view key, CountRule rule) const {
  // The fallback is clamped too. With a rule of {10, 1, 50}, 200 gives 50, 0 gives 1 and a missing
  // value gives 10.
  return std::clamp(values_[key].as_uint().value_or(rule.fallback), rule.min, rule.max);
}

std::optional<int32_t> ToolArguments::integer(std::string_view key) const {
  const auto number = values_[key].as_int();
  if (!number) return std::nullopt;
  return static_cast<int32_t>(*number);
}

Path ToolCall::resolve(const Path& path) const { return fs::resolve_path_within_root(path, workspace); }

Path ToolCall::resolve_for_writing(const Path& path) const {
  Path resolved = resolve(path);
  // Judges the resolved path, not the spelling that the caller gave.
  fs::reject_paper_versions_path(resolved);
  return resolved;
}

std::optional<std::string> workspace_relative_path(std::string_view argument) {
  std::string path = latex::with_forward_slashes(argument);
  // Backslashes are converted first, so "\tmp" is caught as absolute. Two dots are refused
  // anywhere, even in "a..b.tex".
  if (path.starts_with('/') || contains(path, "..") || contains(path, '\0')) return std::nullopt;
  return path;
}

}  // namespace orvanta::tool_server
