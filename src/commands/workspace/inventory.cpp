/*
 * Builds a snapshot of a workspace from the disk, with nothing cached between calls. The
 * manuscript's sources are collected first and feed the bibliography, the main file's text, the
 * integrity report and the outline of the PDF; a walk over the folder then sorts its files into
 * six lists. The helpers fill their own fields of one WorkspaceInventory, and an unreadable brief,
 * plan or skills folder becomes empty instead of ending the run. The integrity command evaluates
 * the gates without the walk.
 */
#include "commands/workspace/inventory.h"

#include "base/clock.h"
#include "base/text.h"
#include "base/walk.h"
#include "commands/latex/main_file.h"
#include "commands/manuscript_checks/paths.h"
#include "commands/workspace/scope.h"

namespace orvanta::workspace {
namespace {

using namespace manuscript_checks;
using FileList = WorkspaceInventory::Files WorkspaceInventory::*;

constexpr size_t kMaxDepth = 8;
constexpr std::string_view kSkippedNames[] = {"node_modules", "target", "__pycache__"};
// Left out of the lists. Only the last extension counts, so "paper.synctex.gz" is dropped through
// "gz", and so is "table.csv.gz".
constexpr std::string_view kByProducts[] = {"gz",  "fdb_latexmk", "aux", "log", "out", "fls",
                                            "toc", "bbl",         "blg", "nav", "snm"};

/// A file belongs to the first category of which it meets any one condition.
struct Category {
  FileList list;
  std::string_view path_prefix;
  std::vector<std::string_view> folder_names;
  std::vector<std::string_view> extensions;
};

// The order decides: "scripts/data/fit.py" counts as data, since the data folder is met first,
// while "figures/plot.py" is a script by its extension. The sort in add_files also runs over this
// table, so each file list of the inventory needs its row here.
const Category kCategories[] = {
    {.list = &WorkspaceInventory::artifact_files, .folder_names = {"ppt-decks"}},
    {.list = &WorkspaceInventory::note_files, .path_prefix = "evidence/notes/"},
    {.list = &WorkspaceInventory::data_files,
     .folder_names = {"data"},
     .extensions = {"csv", "tsv", "xls", "dat", "json", "xlsx", "parquet"}},
    {.list = &WorkspaceInventory::script_files,
     .folder_names = {"scripts"},
     .extensions = {"m",   "r",   "py",  "jl",   "nb",   "wl",   "do",   "gp",    "opj",
                    "otp", "fig", "pzc", "ado",  "sps",  "gnu",  "pml",  "cxc",   "cdx",
                    "lay", "mph", "mmd", "opju", "ogwu", "otpu", "pzfx", "ipynb", "cdxml"}},
    {.list = &WorkspaceInventory::figure_files,
     .folder_names = {"figures", "figs", "images"},
     .extensions = {"png", "jpg", "svg", "eps", "jpeg", "webp"}},
    {.list = &WorkspaceInventory::manuscript_files,
     .path_prefix = "manuscript/",
     .extensions = {"md", "docx", "tex", "bib", "txt", "cls", "sty"}},
};

bool lies_in_folder(std::string_view relative, std::string_view name) {
  // The added slashes make whole folder names match at any depth: "data/x.csv" and "a/data/x.csv"
  // lie in "data", but "mydata/x.csv" and a file called "data" do not.
  return contains(fmt::format("/{}", relative), fmt::format("/{}/", name));
}

FileList list_for(std::string_view relative, std::string_view extension) {
  for (const Category& category : kCategories) {
    // An empty prefix has to be excluded, since every path starts with it and the first row would
    // take all files.
    const bool by_prefix = !category.path_prefix.empty() && relative.starts_with(category.path_prefix);
    const bool by_folder =
        std::ranges::any_of(category.folder_names, [&](auto name) { return lies_in_folder(relative, name); });
    if (by_prefix || by_folder || is_one_of(extension, category.extensions)) return category.list;
  }
  // What no row claims, such as "paper.pdf" at the top, is an artifact.
  return &WorkspaceInventory::artifact_files;
}

std::string text_or_empty(const Path& file) {
  return if_possible([&] { return read_text(file); }).value_or("");
}

void add_file(WorkspaceInventory& inventory, const WalkEntry& file) {
  const std::string extension = lower_extension(file.name);
  if (is_one_of(extension, kByProducts)) return;
  // A file whose details cannot be read is still listed, with default values. Times before 1970
  // are raised to 0.
  const FileInfo info = try_file_info(file.path).value_or(FileInfo{});
  (inventory.*list_for(file.relative, extension))
      .push_back({file.relative, file.name, info.size, std::max<int64_t>(unix_millis(info.modified), 0)});
  // The size is tested before the text is read, so a huge .tex file is not loaded. A root is
  // listed in addition to its category: "manuscript/main.tex" can appear in both.
  const bool may_be_root = extension == "tex" && info.size <= kMaxSourceBytes;
  if (may_be_root && !lies_in_folder(file.relative, "ppt-decks") &&
      latex::has_documentclass(text_or_empty(file.path))) {
    inventory.manuscript_roots.push_back(file.relative);
  }
}

void add_files(WorkspaceInventory& inventory) {
  const auto visit = [&](const WalkEntry& entry) {
    // Applies to files and folders alike, before the kind is looked at. It also hides ".opencode",
    // so custom_skills_of has to gather the skills separately.
    if (entry.name.starts_with('.') || is_one_of(entry.name, kSkippedNames)) return WalkStep::skip_children;
    if (entry.kind == FileKind::file) add_file(inventory, entry);
    return WalkStep::proceed;
  };
  walk(inventory.workspace_dir, visit, {.max_depth = kMaxDepth});
  // The walk's order differs from that of whole paths: "a.tex" sorts before "a/b.tex".
  for (const Category& category : kCategories) {
    std::ranges::sort(inventory.*category.list, {}, &WorkspaceFileEntry::rel_path);
  }
  std::ranges::sort(inventory.manuscript_roots);
}

std::vector<std::string> custom_skills_of(const Path& workspace_dir) {
  const Path folder = workspace_dir / ".opencode/skills";
  std::vector<std::string> names;
  for (const DirEntry& entry : if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{})) {
    // The folder's name is the skill's name, the same that opencode_import_skill_md returns. A
    // folder without SKILL.md is passed over.
    if (is_valid_utf8(entry.name) && is_file(folder / entry.name / "SKILL.md")) names.push_back(entry.name);
  }
  return names;
}

void add_manuscript(WorkspaceInventory& inventory, const ManuscriptSources& sources) {
  const std::vector<Path> bibliographies = find_bibliography_files(sources);
  if (!bibliographies.empty()) inventory.bib_rel_path = make_relative_slash_path(sources.root, bibliographies.front());
  // All the bibliographies found are joined here, though bib_rel_path names only the first. The
  // gates below read this text, so it has to be filled before them.
  inventory.bib_content = concat_tex_sources(bibliographies);
  if (sources.main_file) inventory.main_tex_rel_path = make_relative_slash_path(sources.root, *sources.main_file);
  inventory.main_tex_path = sources.main_file;
  inventory.main_tex_content = sources.main_text;
  inventory.manuscript_preview_content = sources.combined_text;
  inventory.integrity = evaluate_integrity_gates(sources, inventory.bib_content);
}

void add_compiled_pdf(WorkspaceInventory& inventory, const ManuscriptSources& sources) {
  inventory.compiled_pdf_path = locate_compiled_pdf(sources.root, sources.main_file);
  // Without a PDF, the figures and sections stay empty and the outline is not read at all.
  if (!inventory.compiled_pdf_path) return;
  const auto info = try_file_info(*inventory.compiled_pdf_path);
  // Unlike the times in the file lists, one before 1970 is left out instead of being raised to 0.
  if (info && unix_millis(info->modified) >= 0) inventory.compiled_pdf_modified_ms = unix_millis(info->modified);
  ManuscriptOutline outline = read_manuscript_outline(sources);
  inventory.manuscript_figures = std::move(outline.figures);
  inventory.manuscript_sections = std::move(outline.sections);
}

}  // namespace

WorkspaceInventory build_workspace_inventory(const Path& workspace_dir,
                                             const std::optional<std::string>& session_main_file) {
  const ManuscriptSources sources = collect_manuscript_sources(
      workspace_dir, latex::resolve_paper_template_selection(workspace_dir, session_main_file));
  WorkspaceInventory inventory{.workspace_dir = workspace_dir,
                               .brief_content = text_or_empty(workspace_dir / "BRIEF.md"),
                               .plan_content = text_or_empty(workspace_dir / "PLAN.md"),
                               .custom_skills = custom_skills_of(workspace_dir)};
  add_manuscript(inventory, sources);
  add_compiled_pdf(inventory, sources);
  add_files(inventory);
  return inventory;
}

WorkspaceInventory opencode_list_workspace_inventory(App& app, const Path& workspace_dir,
                                                     const std::optional<std::string>& session_main_file) {
  // The canonical folder that the check returns is not used, so the inventory keeps the spelling
  // the page gave.
  check_workspace_scope(app, workspace_dir);
  return build_workspace_inventory(workspace_dir, session_main_file);
}

IntegrityReport opencode_run_integrity_gates(App& app, const Path& workspace_dir,
                                             const std::optional<std::string>& session_main_file) {
  check_workspace_scope(app, workspace_dir);
  return run_integrity_gates(workspace_dir, latex::resolve_paper_template_selection(workspace_dir, session_main_file));
}

}  // namespace orvanta::workspace
