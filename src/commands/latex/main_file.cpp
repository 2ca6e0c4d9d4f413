/*
 * Settles on one .tex file by trying sources in turn until one answers: the caller's name, the
 * saved selection, the usual names, then a ranked search. Choosing and checking are separate
 * steps, so `resolve_main_tex_file` passes whatever was chosen through `validate_tex_file_name`
 * before it tests for the file. A saved selection that fails its checks is treated as absent and
 * the next source is tried, while a bad name from the caller is an error.
 */
#include "commands/latex/main_file.h"

#include "base/text.h"
#include "base/walk.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"

namespace orvanta::latex {
namespace {

// latexmk is in `kEngines` but not here, so a selection that names it is invalid.
constexpr std::string_view kTemplateCompilers[] = {"xelatex", "pdflatex", "lualatex", "tectonic"};
constexpr std::string_view kUsualMainFiles[] = {"manuscript/main.tex", "main.tex", "paper.tex"};
constexpr size_t kSearchDepth = 3;

/// The least is the likeliest main file.
struct Candidate {
  // Member order is the ranking, since the defaulted comparison goes from top to bottom. False
  // sorts before true, so {false, 2, "src/b.tex"} comes before {true, 1, "a.tex"}; moving a member
  // changes which file wins.
  bool lacks_documentclass;
  size_t depth;
  std::string relative;

  auto operator<=>(const Candidate&) const = default;
};

/// Likeliest first.
std::vector<Candidate> search_main_files(const Path& root) {
  std::vector<Candidate> candidates;
  const auto consider = [&](const WalkEntry& entry) {
    if (entry.name.starts_with('.')) return WalkStep::skip_children;
    if (entry.kind == FileKind::file && lower_extension(entry.path) == "tex") {
      // An unreadable file stays in the list as empty text, so it ranks with those that lack the
      // command.
      const std::string text = if_possible([&] { return read_text(entry.path); }).value_or("");
      candidates.push_back({!contains(text, "\\documentclass"), entry.depth, entry.relative});
    }
    return WalkStep::proceed;
  };
  walk(root, consider, {.max_depth = kSearchDepth});
  std::ranges::sort(candidates);
  return candidates;
}

std::optional<std::string> named_main_file(const Path& root) {
  if (const auto selection = read_paper_template_selection(root)) return selection->main_file;
  for (std::string_view name : kUsualMainFiles) {
    if (is_file(root / name)) return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> choose_main_file(const Path& root, const std::optional<std::string>& preferred) {
  // Returned without a look at the disk, so a wrong name is reported by `resolve_main_tex_file`
  // instead of being replaced by another file.
  if (auto named = non_blank(preferred)) return named;
  if (auto named = named_main_file(root)) return named;
  const std::vector<Candidate> candidates = search_main_files(root);
  if (candidates.empty()) return std::nullopt;
  return candidates.front().relative;
}

auto modified_at(const Path& path, const Path& root) {
  return if_possible([&] { return file_info(fs::resolve_path_within_root(path, root)).modified; });
}

}  // namespace

std::string clean_path_argument(std::string_view text) {
  text = trim(text);
  // The longer prefix has to be tried first: `\\?\UNC\server\share` becomes `\\server\share`,
  // whereas the shorter one would leave `UNC\server\share`.
  if (const auto share = strip_prefix(text, R"(\\?\UNC\)")) return fmt::format(R"(\\{})", *share);
  return std::string(strip_prefix(text, R"(\\?\)").value_or(text));
}

std::string with_forward_slashes(std::string_view path) { return replace_all(path, "\\", "/"); }

bool is_misread_by_tex(std::string_view argument) { return !argument.empty() && contains("-&\\", argument.front()); }

bool starts_with_drive(std::string_view path) { return path.size() >= 2 && is_ascii_alpha(path[0]) && path[1] == ':'; }

bool leaves_folder(std::string_view path) {
  const Path slashed = with_forward_slashes(path);
  return slashed.is_absolute() || starts_with_drive(path) || has_parent_component(slashed);
}

bool has_documentclass(std::string_view source) {
  return std::ranges::any_of(split_lines(source), [](std::string_view line) {
    return contains(line.substr(0, line.find('%')), "\\documentclass");
  });
}

Path validate_tex_file_name(const Path& root, std::string_view name) {
  name = trim(name);
  if (name.empty()) fail("Invalid TeX file: filename cannot be empty");
  if (is_misread_by_tex(name)) fail("Invalid TeX file: filename cannot start with '-', '&', or '\\'");
  const std::string path = with_forward_slashes(name);
  // Only picks the message, as `leaves_folder` would refuse these too. For "C:" alone, path[2] is
  // the string's terminating null, which std::string allows; that name, like "C:a.tex", is refused
  // by the next check.
  if (path.starts_with('/') || (starts_with_drive(path) && path[2] == '/')) {
    fail("Invalid TeX file: path must be relative to project directory");
  }
  if (leaves_folder(path)) fail("Invalid TeX file: path traversal is not allowed");
  if (lower_extension(path) != "tex") fail("Invalid TeX file: main_file must have a .tex extension");
  return fs::resolve_path_within_root(path, root);
}

PaperTemplateSelection validate_template_selection(const Path& root, std::string_view main_file,
                                                   const std::optional<std::string>& compiler) {
  const auto relative = fs::validate_template_relative_path(main_file);
  if (!relative) fail("模板主文件路径无效");
  const Path file = fs::resolve_path_within_root(*relative, root);
  if (!is_file(file) || lower_extension(file) != "tex") fail("模板主文件不存在");
  if (compiler && !is_one_of(*compiler, kTemplateCompilers)) fail("模板编译器无效");
  return {*relative, compiler};
}

std::optional<PaperTemplateSelection> read_paper_template_selection(const Path& root) {
  // Validated again at each read, because the main file may have been deleted since the selection
  // was saved.
  return if_possible([&] {
    const Path file = fs::resolve_path_within_root(kTemplateSelectionFile, root);
    const auto stored = parse_stored<PaperTemplateSelection>(read_bytes(file));
    return validate_template_selection(root, stored.main_file, stored.compiler);
  });
}

std::optional<std::string> saved_compiler_for_main_file(const Path& root, std::string_view main_file) {
  const auto selection = read_paper_template_selection(root);
  // Compared as text, so "./main.tex" does not match a saved "main.tex".
  return selection && selection->main_file == main_file ? selection->compiler : std::nullopt;
}

std::optional<Path> resolve_main_tex_file(const Path& root, const std::optional<std::string>& preferred) {
  const auto name = choose_main_file(root, preferred);
  if (!name) return std::nullopt;
  Path file = validate_tex_file_name(root, with_forward_slashes(*name));
  if (!is_file(file)) fail("TeX 主文件不存在: {}", *name);
  return file;
}

std::vector<std::string> competing_main_files(const Path& root) {
  if (named_main_file(root)) return {};
  std::vector<std::string> tied;
  const std::vector<Candidate> candidates = search_main_files(root);
  for (const Candidate& candidate : candidates) {
    // The list is sorted, so the first candidate that fails either test ends the tie: depths 1, 1
    // and 2, all with the command, give two names.
    if (candidate.lacks_documentclass || candidate.depth != candidates.front().depth) break;
    tied.push_back(candidate.relative);
  }
  return tied.size() > 1 ? tied : std::vector<std::string>{};
}

std::optional<std::string> resolve_paper_template_selection(const Path& root,
                                                            const std::optional<std::string>& session_main_file) {
  const std::string name = with_forward_slashes(trim(session_main_file.value_or("")));
  // A missing session name becomes an empty one, which validation refuses, so it ends as nothing.
  const auto file = if_possible([&] { return validate_tex_file_name(root, name); });
  if (!file || !is_file(*file)) return std::nullopt;
  const auto selected_at = modified_at(kTemplateSelectionFile, root);
  if (!selected_at || !read_paper_template_selection(root)) return name;
  const Path pdf = with_extension(*file, "pdf");
  // An empty optional compares less than a value, so a PDF that does not exist never counts as
  // newer. Equal times leave the selection in force.
  if (modified_at(*file, root) > selected_at || modified_at(pdf, root) > selected_at) return name;
  return std::nullopt;
}

}  // namespace orvanta::latex
