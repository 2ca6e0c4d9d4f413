// The open project: the one folder that the file, git and LaTeX commands work in. Once one is open, one stays open.
#pragma once

#include <optional>

#include "shell/app.h"

namespace orvanta::fs {

struct ProjectState {
  /// Canonical.
  Guarded<std::optional<Path>> root;
};

/// Opens an existing folder that a research project could use, and lets the page read and show the files in it.
void set_project_path(App& app, ProjectState& state, const Path& path);

/// Fails with "No project open".
Path current_project_root(const ProjectState& state);

/// A folder of the open project, in canonical form.
Path resolve_project_directory(const ProjectState& state, const Path& path);

}  // namespace orvanta::fs
