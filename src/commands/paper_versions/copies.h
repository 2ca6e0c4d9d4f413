// Takes a manuscript out of its workspace as a set of files that builds on its own: into a new project folder of the
// application's, or into a ZIP archive. The workspace is only read.
#pragma once

#include "base/record.h"
#include "commands/latex/state.h"
#include "shell/app.h"

namespace orvanta::paper_versions {

enum class ProjectKind { latex, ppt };
ORVANTA_ENUM(ProjectKind, latex, ppt)

struct PaperProject {
  Path workspace_dir;
  std::string main_file;
  std::optional<std::string> compiler;
  std::string label;
  uint64_t created_ms;
};
ORVANTA_RECORD(PaperProject, snake_case, workspace_dir, main_file, compiler, label, created_ms)

/// The folder appears only if no source changed while it was copied.
PaperProject paper_create_project(App& app, latex::LaTeXCompilationState& state, const Path& workspace,
                                  const std::string& main_file, ProjectKind kind, const std::string& label);

/// Takes no lock, so it also works during a compile.
Bytes paper_export_archive(App& app, const Path& workspace, const std::string& main_file);

}  // namespace orvanta::paper_versions
