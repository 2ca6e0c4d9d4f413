/*
 * Builds the input map of a manuscript from two directions: what its TeX sources name, and what a
 * TeX engine reported reading. The sources are scanned first, and the main file must turn up in
 * that scan before companions or the PDF are added. Recorded inputs come from a JSON list of keys
 * or, failing that, from the engine's .fls file, and are merged in by key. The fingerprint then
 * reduces the finished map to one hash.
 */
#include "commands/paper_versions/inputs.h"

#include <set>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/manuscript_checks/paths.h"
#include "commands/paper_versions/companions.h"
#include "commands/paper_versions/dependencies.h"

namespace orvanta::paper_versions {
namespace {

using namespace manuscript_checks;

constexpr std::string_view kByProducts[] = {".aux", ".log", ".out", ".fls", ".toc", ".lof", ".lot"};

std::optional<InputMap> read_inputs_record(const Path& root, const Path& main_file) {
  return if_possible([&] {
    InputMap inputs;
    const std::string record = read_workspace_text(root, inputs_record_path(main_file), kMaxSourceBytes);
    // Stored keys go through the same checks as new paths, so a file that has since disappeared
    // drops out.
    for (const Path& key : parse_stored<std::vector<Path>>(record)) add_paper_input(inputs, root, root / key);
    return inputs;
  });
}

/// The distinct names on the recorder's lines with that tag, in order. An engine reports most files many times.
std::vector<Path> recorded_names(std::string_view recording, std::string_view tag) {
  std::set<std::string_view> seen;
  std::vector<Path> names;
  for (std::string_view line : split_lines(recording)) {
    if (line.starts_with(tag) && seen.insert(line).second) names.emplace_back(line.substr(tag.size()));
  }
  return names;
}

InputMap read_recorder_file(const Path& root, const Path& main_file) {
  const std::string recording = read_workspace_text(root, with_extension(main_file, "fls"), kMaxSourceBytes);
  const std::vector<Path> folders = recorded_names(recording, "PWD ");
  // Relative names in the recording are resolved against the engine's working folder. Without an
  // absolute PWD line, the main file's folder stands in for it.
  const Path base = !folders.empty() && folders[0].is_absolute() ? folders[0] : main_file.parent_path();

  std::set<Path> outputs;
  for (const Path& name : recorded_names(recording, "OUTPUT ")) {
    if (const auto file = existing_file_in_workspace(root, base / name)) outputs.insert(*file);
  }
  InputMap inputs;
  for (const Path& name : recorded_names(recording, "INPUT ")) {
    const auto file = existing_file_in_workspace(root, base / name);
    // A file that the run also wrote is its own product, not a source. The extension list catches
    // by-products that this run read without writing. A .bbl is not on that list, so it stays in
    // when the engine only reads it.
    if (!file || outputs.contains(*file) || is_one_of(file->extension().native(), kByProducts)) continue;
    add_paper_input(inputs, root, *file);
  }
  return inputs;
}

}  // namespace

PaperInputs collect_paper_inputs(const Path& root, const std::string& main_file, Companions companions) {
  if (is_blank(main_file)) fail("请选择论文 TeX 主文件");
  const ManuscriptSources sources = collect_manuscript_sources(root, main_file);
  if (!sources.main_file) fail("找不到论文 TeX 主文件");
  PaperInputs paper{.main_rel = make_relative_slash_path(root, *sources.main_file),
                    .inputs = scan_tex_dependencies(sources)};
  if (!paper.inputs.contains(paper.main_rel)) fail("无法在论文工作区中验证 TeX 主文件路径");
  if (companions == Companions::with) {
    add_figure_companions(paper.inputs, root);
    add_paper_input(paper.inputs, root, with_extension(*sources.main_file, "docx"));
  }
  // pdf_rel is set only once the PDF is in the map, so a set value always has a matching entry
  // here.
  if (add_paper_input(paper.inputs, root, with_extension(*sources.main_file, "pdf"))) {
    paper.pdf_rel = with_extension(paper.main_rel, "pdf");
  }
  return paper;
}

InputMap read_recorded_inputs(const Path& root, const std::string& main_rel) {
  const auto record = read_inputs_record(root, root / main_rel);
  return record ? *record : read_recorder_file(root, root / main_rel);
}

Path inputs_record_path(const Path& main_file) {
  // "paper/main.tex" gives "paper/.main.tex.nerith-inputs.json". The leading dot keeps the record
  // from being entered as an input itself.
  return main_file.parent_path() / fmt::format(".{}.nerith-inputs.json", main_file.filename());
}

PaperInputs collect_paper_inputs_with_recorded(const Path& root, const std::string& main_file) {
  PaperInputs paper = collect_paper_inputs(root, main_file, Companions::without);
  // merge keeps the entry already present when both maps hold a key, so the scanned file wins over
  // the recorded one.
  paper.inputs.merge(read_recorded_inputs(root, paper.main_rel));
  return paper;
}

std::string compute_inputs_fingerprint(const PaperInputs& paper, const std::optional<Path>& copy) {
  Sha256 fingerprint;
  // The NUL after each name marks where it ends, so that moving characters between a name and what
  // follows can't give the same byte stream. The map iterates in key order, which makes the hash
  // independent of the order in which files were found.
  fingerprint.update(paper.main_rel + '\0');
  for (const auto& [key, file] : paper.inputs) {
    if (key == paper.pdf_rel) continue;
    const Path path = copy ? *copy / key : file;
    fingerprint.update(key + '\0');
    fingerprint.update(attempt(fmt::format("无法读取论文文件 {}: ", key), [&] { return sha256_of_file(path); }));
  }
  return hex_encode(fingerprint.finish());
}

}  // namespace orvanta::paper_versions
