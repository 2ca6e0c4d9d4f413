// The folders from which the library reads the user's files without a dialog.
#pragma once

#include <vector>

#include "commands/fs/project.h"

namespace orvanta::library {

/// The open project, the library's own folders, and the user's documents, desktop and downloads.
std::vector<Path> authorized_roots(const fs::ProjectState& project);

}  // namespace orvanta::library
