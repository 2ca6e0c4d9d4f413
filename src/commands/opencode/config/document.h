// opencode.json, built afresh for every start of the agent. It holds no secret: where a key belongs it names an
// environment variable of the agent's process.
#pragma once

#include "commands/agent_settings/store.h"
#include "commands/llm/config.h"
#include "commands/opencode/config/environment.h"

namespace orvanta::opencode {

inline constexpr std::string_view kProviderId = "nerith-custom";
inline constexpr std::string_view kToolServerName = "nerith";

struct AgentConfigInputs {
  llm::LlmConfig models;
  agent_settings::ZelmarMcpConfig settings;
  std::string tool_server_url;
  std::string tool_server_token;
  Path config_dir;
  bool allow_expert_bash = true;
};

struct AgentConfig {
  Json document;
  /// The variables that the document names.
  Secrets secrets;
};

AgentConfig build_opencode_config(const AgentConfigInputs& inputs);

/// "provider/model".
std::string model_reference(std::string_view model, std::string_view provider = kProviderId);

}  // namespace orvanta::opencode
