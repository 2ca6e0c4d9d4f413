// One user turn, handed to the agent. The command returns once the turn is accepted; the answer arrives as events.
#pragma once

#include "commands/llm/config.h"
#include "commands/tool_server/state.h"
#include "shell/app.h"

namespace orvanta::opencode {

/// "fast" in any letter case is the fast model, anything else the pro model.
const std::string& model_of_tier(const llm::LlmConfig& models, std::string_view tier);

/// `images` are data URLs, of which the first four are sent. Without a tier the agent's own model answers.
void opencode_send_prompt(App& app, const std::string& workspace_dir, const std::string& session_id,
                          const std::string& agent_id, const std::string& text,
                          const std::optional<std::string>& system, const std::optional<std::string>& turn_context,
                          const std::optional<std::string>& model_tier,
                          const std::optional<std::vector<std::string>>& images,
                          const std::optional<tool_server::ExploreSearchDefaults>& explore_filters);

}  // namespace orvanta::opencode
