// The rule for commands that accept paths outside the open project: a scan, a clone's target, a document to import.
#pragma once

#include <vector>

#include "shell/scope.h"

namespace orvanta::fs {

/// The application's settings and its library database, normalised.
std::vector<Path> protected_app_paths();

/// Accepts an absolute path that lies in one of `roots`, or that the user has opened to the page (`scope`), unless it
/// is a system, credential or settings location. Returns its canonical form.
Path authorize_external_path(const Path& path, const std::vector<Path>& roots, const PathScope& scope);

}  // namespace orvanta::fs
