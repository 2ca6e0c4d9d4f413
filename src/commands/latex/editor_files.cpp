/*
 * Helps the editor with the files around a paper: it finds the main TeX file and deletes what
 * earlier runs left beside it. Both commands resolve their folder within the project root first.
 * Detection takes a configured file, then a lone one, and compares scores only when there are
 * several. Cleaning builds each name from the main file's stem, and a file that cannot be removed
 * does not hold up the rest.
 */
#include "commands/latex/editor_files.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"

namespace orvanta::latex {
namespace {

constexpr std::string_view kAuxSuffixes[] = {".aux",         ".log", ".out", ".toc", ".lof", ".lot", ".fls",
                                             ".fdb_latexmk", ".bbl", ".blg", ".nav", ".snm", ".vrb"};

constexpr std::pair<std::string_view, int> kNamePoints[] = {
    {"main.tex", 8},      {"paper.tex", 5},     {"article.tex", 5},      {"thesis.tex", 5},    {"dissertation.tex", 5},
    {"report.tex", 3},    {"document.tex", 3},  {"preamble.tex", -5},    {"packages.tex", -5}, {"macros.tex", -5},
    {"abstract.tex", -3}, {"appendix.tex", -3}, {"bibliography.tex", -3}};
constexpr int kChapterPoints = -3;
constexpr int kDocumentClassPoints = 10;
constexpr int kDocumentBodyPoints = 5;
constexpr int kWinningScore = 10;
constexpr int kWinningLead = 4;

// Expects a lower-case name. An exact match wins over the prefixes, so `chapter1.tex` gets -3 and
// `intro.tex` 0.
int name_points(const std::string& name) {
  return look_up(kNamePoints, name).value_or(starts_with_any(name, {"chapter", "section"}) ? kChapterPoints : 0);
}

// A `main.tex` with a document class and body scores 8 + 10 + 5 = 23. A bare `macros.tex` would
// have -5 and is raised to 0, as an unreadable file is, so penalties do not widen another file's
// lead.
int score(const Path& folder, const std::string& name) {
  const auto text = if_possible([&] { return read_text(fs::resolve_path_within_root(name, folder)); });
  if (!text) return 0;
  int points = name_points(to_lower(name));
  if (contains(*text, "\\documentclass")) points += kDocumentClassPoints;
  if (contains(*text, "\\begin{document}")) points += kDocumentBodyPoints;
  return std::max(points, 0);
}

std::vector<std::string> list_tex_files(const Path& folder) {
  std::vector<std::string> names;
  // A folder that cannot be listed looks like one without TeX files. Subfolders are not searched,
  // and the extension must be in lower case.
  for (const DirEntry& entry : if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{})) {
    if (entry.kind == FileKind::file && Path(entry.name).extension() == ".tex") names.push_back(entry.name);
  }
  return names;
}

// Needs at least two names, because the second place is read below. Equal scores keep the order of
// the listing.
MainFileDetection choose_among(const Path& folder, const std::vector<std::string>& names) {
  std::map<std::string, int> scores;
  for (const std::string& name : names) scores[name] = score(folder, name);
  std::vector<std::string> ranked = names;
  std::ranges::stable_sort(ranked, std::greater(), [&](const std::string& name) { return scores[name]; });

  const std::string& best = ranked[0];
  // A complete `main.tex` (23) beside a complete `paper.tex` (20) leads by 3 only, so the user is
  // asked. Beside a complete `intro.tex` (15) it leads by 8 and is chosen.
  if (scores[best] >= kWinningScore && scores[best] - scores[ranked[1]] >= kWinningLead) {
    return {best, names, DetectionMethod::auto_detected, false,
            fmt::format("Auto-detected main file: {} (contains \\documentclass)", best)};
  }
  // Here the candidates come best first, while a detected file is returned with the list in its
  // original order.
  return {std::nullopt, ranked, DetectionMethod::ambiguous, true,
          fmt::format("Multiple .tex files found ({}). Please select the main file.", names.size())};
}

// A name that fails validation counts as no file, so a bad setting leads to detection and not to
// an error.
bool names_tex_file(const Path& folder, std::string_view name) {
  return if_possible([&] { return is_file(validate_tex_file_name(folder, name)); }).value_or(false);
}

void remove_aux_file(const Path& folder, const std::string& name) {
  const Path target = fs::resolve_unlink_target(name, folder);
  fs::reject_paper_versions_path(target);
  // A folder that happens to bear such a name is left alone.
  if (file_info(target, Links::keep).kind == FileKind::file) remove_file(target);
}

}  // namespace

Path latex_project_root(const fs::ProjectState& project) {
  const Path root = fs::current_project_root(project);
  // Resolving the root against itself gives the canonical form that LatexCompileRequest expects.
  return fs::resolve_path_within_root(root, root);
}

Path resolve_project_argument(const fs::ProjectState& project, std::string_view argument) {
  return fs::resolve_path_within_root(clean_path_argument(argument), latex_project_root(project));
}

MainFileDetection latex_detect_main_file(fs::ProjectState& project, const std::string& directory,
                                         const std::optional<std::string>& configured_main_file) {
  const Path folder = resolve_project_argument(project, directory);
  if (!is_dir(folder)) fail("Directory does not exist");
  if (configured_main_file && names_tex_file(folder, *configured_main_file)) {
    const std::string name = trimmed(*configured_main_file);
    return {name, {name}, DetectionMethod::configured, false, "Using configured main file: " + *configured_main_file};
  }
  const std::vector<std::string> names = list_tex_files(folder);
  // The order matters: choose_among must not see fewer than two names, and `names[0]` below needs
  // one.
  if (names.size() > 1) return choose_among(folder, names);
  if (names.empty()) return {{}, {}, DetectionMethod::none, true, "No .tex files found in the project directory"};
  return {names[0], names, DetectionMethod::single_file, false, "Only one .tex file found: " + names[0]};
}

void latex_clean_aux_files(fs::ProjectState& project, const std::string& directory, const std::string& main_file) {
  const Path folder = resolve_project_argument(project, directory);
  const std::string_view name = trim(main_file);
  Path stem = with_forward_slashes(name);
  fs::reject_paper_versions_path(folder / stem);
  if (!is_dir(folder)) fail("Directory does not exist");
  // The name has to be refused here, since errors inside the loop are swallowed. Whether the main
  // file still exists is not asked, so its leftovers can be cleaned after it is gone.
  if (name.empty() || is_misread_by_tex(name)) fail("Invalid TeX filename");
  if (leaves_folder(name)) fail("Invalid TeX filename: path traversal is not allowed");
  stem.replace_extension();
  for (std::string_view suffix : kAuxSuffixes) {
    // The suffix is appended and does not replace an extension: `my.paper.tex` has the stem
    // `my.paper` and gives `my.paper.log`, where a replacement would give `my.log`.
    if_possible([&] { remove_aux_file(folder, fmt::format("{}{}", stem, suffix)); });
  }
}

}  // namespace orvanta::latex
