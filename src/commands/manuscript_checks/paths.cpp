/*
 * Turns names found in LaTeX source into paths and reads files within a size limit. Names are
 * first filtered as text; whether a file exists and lies inside the root is settled later, by
 * `existing_file_in_workspace`, which the lookups and the workspace reader go through.
 */
#include "commands/manuscript_checks/paths.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/main_file.h"
#include "commands/manuscript_checks/groups.h"

namespace orvanta::manuscript_checks {

std::string make_relative_slash_path(const Path& root, const Path& path) {
  return latex::with_forward_slashes(relative_to(path, root).value_or(path).native());
}

std::optional<std::string> plain_relative_tex_path(std::string_view text) {
  // Blanks go before quotes, so ` "figs/a" ` gives `figs/a`.
  const std::string path(trim(without_comments(text), "\""));
  if (path.empty() || path.starts_with('/') || latex::starts_with_drive(path)) return std::nullopt;
  // These characters mean a macro, a group or a parameter, whose value is unknown without running
  // TeX.
  if (path.find_first_of("\\{}#$") != path.npos || contains(path, '\0')) return std::nullopt;
  return path;
}

std::optional<Path> existing_file_in_workspace(const Path& root, const Path& path) {
  // Most names that are tried do not exist, and this is far cheaper than the guard.
  if (!is_file(root / path)) return std::nullopt;
  return if_possible([&] { return fs::resolve_path_within_root(path, root); });
}

std::optional<Path> locate_compiled_pdf(const Path& root, const std::optional<Path>& main_file) {
  return main_file ? existing_file_in_workspace(root, with_extension(*main_file, "pdf")) : std::nullopt;
}

std::optional<std::string> read_text_file_bounded(const Path& path, size_t max_bytes) {
  // The extra byte tells a file of exactly `max_bytes` from a longer one. The size is tested after
  // the UTF-8 repair, which may change the length, so the limit holds for the returned text.
  auto text = if_possible([&] { return read_bytes(path, max_bytes + 1); });
  if (text && !is_valid_utf8(*text)) text = to_valid_utf8(*text);
  if (text && text->size() > max_bytes) text.reset();
  return text;
}

std::string read_workspace_text(const Path& root, const Path& path, size_t max_bytes) {
  const auto file = existing_file_in_workspace(root, path);
  return file ? read_text_file_bounded(*file, max_bytes).value_or("") : "";
}

// With base `/w`, `{figs/}{../img/}` gives `/w/figs/` and `/w/../img/`. Nothing here checks that a
// folder exists or stays inside the workspace.
std::vector<Path> parse_graphics_path(std::string_view argument, const Path& base) {
  std::vector<Path> folders;
  for (std::string_view folder : parse_brace_group_list(argument)) {
    if (const auto name = plain_relative_tex_path(folder)) folders.push_back(base / *name);
  }
  return folders;
}

std::vector<std::string> parse_graphics_extensions(std::string_view argument) {
  std::vector<std::string> extensions;
  for (const std::string& item : split_tex_list(argument)) {
    // `.pdf,.png` gives `pdf` and `png`; an item without a leading dot is dropped.
    if (item.starts_with('.')) extensions.push_back(item.substr(1));
  }
  return extensions;
}

}  // namespace orvanta::manuscript_checks
