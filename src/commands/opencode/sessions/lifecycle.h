// The agent's sessions. The commands that take the `App` start the agent when they need it; those that take its state
// need it running. Sessions and messages reach the page as the agent describes them.
#pragma once

#include "commands/opencode/runtime/state.h"

namespace orvanta::opencode {

/// Unless `activate_mcp` is false, the agent's tools work in this workspace from now on.
Json opencode_session_create(App& app, const std::string& workspace_dir, const std::optional<std::string>& title,
                             std::optional<bool> activate_mcp);
Json opencode_session_list(App& app, const std::string& workspace_dir);
Json opencode_session_messages(App& app, const std::string& workspace_dir, const std::string& session_id);
void opencode_compact_session(App& app, const std::string& workspace_dir, const std::string& session_id,
                              const std::optional<std::string>& model_tier);

/// Branches a session of this workspace before one of the user's messages. The title names the project, as
/// "[Orvanta/paper/<id>] name" or "[Orvanta/explore/<id>] name".
Json opencode_fork_paper_session(App& app, const std::string& workspace_dir, const std::string& session_id,
                                 const std::string& message_id, const std::string& title);

Json opencode_session_status(OpenCodeRuntimeState& state, const std::string& workspace_dir);
void opencode_abort_session(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                            const std::string& session_id);
void opencode_session_delete(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                             const std::string& session_id);

}  // namespace orvanta::opencode
