// One picture of a paper's workspace, read afresh from the disk each time: brief and plan, the manuscript with its
// bibliography and compiled PDF, the files by kind, the user's skills, and the integrity report.
#pragma once

#include "commands/manuscript_checks/gates.h"
#include "commands/workspace/outline.h"
#include "shell/app.h"

namespace orvanta::workspace {

struct WorkspaceFileEntry {
  std::string rel_path;
  std::string name;
  uint64_t size_bytes = 0;
  int64_t modified_ms = 0;
};
ORVANTA_RECORD(WorkspaceFileEntry, snake_case, rel_path, name, size_bytes, modified_ms)

struct WorkspaceInventory {
  using Files = std::vector<WorkspaceFileEntry>;

  int workspace_protocol_version = 1;
  /// As it was given.
  Path workspace_dir;
  std::string brief_content;
  std::string plan_content;
  std::optional<std::string> bib_rel_path;
  std::string bib_content;
  std::optional<std::string> main_tex_rel_path;
  std::optional<Path> main_tex_path;
  std::string main_tex_content;
  std::string manuscript_preview_content;
  std::vector<ManuscriptFigure> manuscript_figures;
  std::vector<ManuscriptSection> manuscript_sections;
  std::optional<Path> compiled_pdf_path;
  std::optional<int64_t> compiled_pdf_modified_ms;
  /// Each file is in one of these, sorted by path.
  Files data_files, script_files, figure_files, note_files, manuscript_files, artifact_files;
  /// The .tex files that begin a document.
  std::vector<std::string> manuscript_roots;
  std::vector<std::string> custom_skills;
  manuscript_checks::IntegrityReport integrity;
};
ORVANTA_RECORD(WorkspaceInventory, snake_case, workspace_protocol_version, workspace_dir, brief_content, plan_content,
               bib_rel_path, bib_content, main_tex_rel_path, main_tex_path, main_tex_content,
               manuscript_preview_content, manuscript_figures, manuscript_sections, compiled_pdf_path,
               compiled_pdf_modified_ms, data_files, script_files, figure_files, note_files, manuscript_files,
               manuscript_roots, artifact_files, custom_skills, integrity)

/// Fails only when the manuscript's sources cannot be collected; whatever else cannot be read is left out.
WorkspaceInventory build_workspace_inventory(const Path& workspace_dir,
                                             const std::optional<std::string>& session_main_file);

/// The same for a workspace that the page names, which must pass the scope rule.
WorkspaceInventory opencode_list_workspace_inventory(App& app, const Path& workspace_dir,
                                                     const std::optional<std::string>& session_main_file);

/// The inventory's `integrity` alone.
manuscript_checks::IntegrityReport opencode_run_integrity_gates(App& app, const Path& workspace_dir,
                                                                const std::optional<std::string>& session_main_file);

}  // namespace orvanta::workspace
