/*
 * Widens a set of paper inputs with the files needed to redraw its figures. For each rendering
 * inside a figure folder it offers the sibling formats and a Python script from the parallel
 * scripts folder, then searches that script's quoted strings for data file names. Everything goes
 * through add_paper_input, whose result decides whether a script is read and whether a second
 * place is tried.
 */
#include "commands/paper_versions/companions.h"

#include "base/json.h"
#include "base/text.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::paper_versions {
namespace {

constexpr std::string_view kFigureFolders[] = {"figs", "images", "figures"};
constexpr std::string_view kRenderings[] = {".pdf", ".png", ".svg"};
constexpr std::string_view kDataExtensions[] = {"csv", "tsv", "json", "xlsx", "xls", "parquet", "npy", "npz", "rds"};
constexpr size_t kMaxScriptBytes = 1024 * 1024;

// Climbs from the file, so the innermost figure folder wins. The path must be relative: its
// parents then end in the empty path, which stops the loop.
std::optional<Path> nearest_figure_folder(const Path& figure) {
  for (Path folder = figure.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (is_one_of(folder.filename().native(), kFigureFolders)) return folder;
  }
  return std::nullopt;
}

/// The application's own plotting scripts keep their settings as JSON in a raw string.
std::string data_path_setting(std::string_view script) {
  const auto opened = split_once(script, R"(SETTINGS = json.loads(r""")");
  const auto settings = opened ? split_once(opened->second, R"x("""))x") : std::nullopt;
  return settings ? Json::try_parse(settings->first).value_or(Json())["dataPath"].text() : "";
}

std::vector<std::string> names_in_script(std::string_view script) {
  std::vector<std::string> names{data_path_setting(script)};
  for (std::string_view quote : {"'", "\""}) {
    // Text between quotes falls on the odd pieces: load('a.csv') splits into three, and piece 1 is
    // a.csv.
    const auto pieces = split(script, quote);
    for (size_t i = 1; i < pieces.size(); i += 2) names.emplace_back(pieces[i]);
  }
  return names;
}

void add_script_data(InputMap& inputs, const Path& root, const Path& script) {
  const std::string text = manuscript_checks::read_text_file_bounded(script, kMaxScriptBytes).value_or("");
  for (const std::string& candidate : names_in_script(text)) {
    const auto name = manuscript_checks::plain_relative_tex_path(candidate);
    if (!name || !is_one_of(lower_extension(*name), kDataExtensions)) continue;
    // The workspace root is tried before the script's own folder.
    if (!add_paper_input(inputs, root, root / *name)) add_paper_input(inputs, root, script.parent_path() / *name);
  }
}

}  // namespace

void add_figure_companions(InputMap& inputs, const Path& root) {
  // Walks a copy, so that files added on the way are not taken for further figures.
  for (const auto& [key, file] : InputMap(inputs)) {
    const Path figure = key;
    const auto folder = nearest_figure_folder(figure);
    if (!folder || !is_one_of(figure.extension().native(), kRenderings)) continue;
    for (std::string_view rendering : kRenderings)
      add_paper_input(inputs, root, root / with_extension(figure, rendering));
    // For paper/figures/a/plot.pdf the folder is paper/figures, which leads to
    // paper/scripts/a/plot.py.
    const Path script = root / folder->parent_path() / "scripts" / with_extension(*relative_to(figure, *folder), "py");
    if (add_paper_input(inputs, root, script)) add_script_data(inputs, root, script);
  }
}

}  // namespace orvanta::paper_versions
