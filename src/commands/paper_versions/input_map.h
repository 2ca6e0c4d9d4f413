// The files that a paper is built from, by the relative path under which a copy holds them. Hidden files and files
// outside the workspace never get in.
#pragma once

#include <map>

#include "base/path.h"

namespace orvanta::paper_versions {

/// The values are canonical paths in the workspace.
using InputMap = std::map<std::string, Path>;

/// The key for a path, found without touching the disk; nothing when it leaves `root` or has a hidden component.
std::optional<std::string> clean_relative_path(const Path& root, const Path& path);

/// Enters the file at `path`, trying `extension` first when the path has none. Returns `root` joined with its key.
std::optional<Path> add_paper_input(InputMap& inputs, const Path& root, const Path& path,
                                    std::string_view extension = "");

/// The .aux files that lie beside the .tex inputs.
InputMap aux_files_beside(const InputMap& inputs, const Path& root);

/// Copies each input to its key below `folder`. `failure` makes the text that goes before the system's reason.
void copy_inputs(const InputMap& inputs, const Path& root, const Path& folder,
                 std::string (*failure)(const std::string& key));

}  // namespace orvanta::paper_versions
