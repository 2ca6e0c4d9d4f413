// Files of a workspace that the caller names, whichever project is open. The workspace must be one that the scope rule
// accepts; reads stay inside it; writes also need a plain relative path, and stay out of the store of paper versions.
#pragma once

#include <string>

#include "shell/app.h"

namespace orvanta::workspace {

std::string opencode_read_workspace_file(App& app, const Path& workspace_dir, const std::string& rel_path);
/// As a data URL.
std::string opencode_read_workspace_binary_base64(App& app, const Path& workspace_dir, const std::string& rel_path);

/// These two return the relative path that they wrote to.
std::string opencode_write_workspace_file(App& app, const Path& workspace_dir, const std::string& rel_path,
                                          const std::string& content);
std::string opencode_write_workspace_binary(App& app, const Path& workspace_dir, const std::string& rel_path,
                                            const std::string& base64_data);

/// Hands a document to the user's default program, but nothing that would be run. Returns its full path.
Path opencode_open_workspace_file_external(App& app, const std::string& workspace_dir, const std::string& rel_path);

/// Makes a writing guide a skill of the workspace, and returns the skill's name.
std::string opencode_import_skill_md(App& app, const Path& workspace_dir, const std::string& skill_name,
                                     const std::string& markdown_content);

}  // namespace orvanta::workspace
