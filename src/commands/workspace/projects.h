// The folders that papers live in. A folder that is created or ensured here becomes the open project, and the place
// where the agent's tools work.
#pragma once

#include "commands/workspace/inventory.h"
#include "shell/app.h"

namespace orvanta::workspace {

/// In `parent_dir`, else among the application's workspaces. An existing folder is refused.
WorkspaceInventory opencode_create_project_directory(App& app, const std::optional<std::string>& parent_dir,
                                                     const std::string& folder_name, const std::string& project_name,
                                                     bool scaffold_standard);

/// The standard skeleton only adds what is missing.
WorkspaceInventory opencode_ensure_project_workspace(App& app, const std::string& project_id,
                                                     const std::string& project_name,
                                                     const std::optional<std::string>& custom_dir,
                                                     std::optional<bool> scaffold_standard);

/// The folder of one Word assistant session, named by its UUID, with `content` as the context file.
Path opencode_prepare_word_workspace(const std::string& workspace_id, const std::string& content);

}  // namespace orvanta::workspace
