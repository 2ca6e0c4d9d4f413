// The rule for commands that accept paths outside the open project: a scan, a clone's target, a document to import.
#pragma once

#include <vector>

#include "commands/fs/project.h"
#include "shell/scope.h"

namespace orvanta::fs {

/// Where the user's own files are read from without a dialog, in the order tried: the open project, the application's
/// workspaces and library folders, and the user's documents, desktop and downloads; each only where it is known.
std::vector<Path> authorized_roots(const ProjectState& project);

/// The application's settings and its library database, normalised.
std::vector<Path> protected_app_paths();

/// Accepts an absolute path that lies in one of `roots`, or that the user has opened to the page (`scope`), unless it
/// is a system, credential or settings location. Returns its canonical form.
Path authorize_external_path(const Path& path, const std::vector<Path>& roots, const PathScope& scope);

}  // namespace orvanta::fs
