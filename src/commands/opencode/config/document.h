// opencode.json, built afresh for every start of the agent. It holds no secret: where a key belongs it names an
// environment variable of the agent's process.
#pragma once

#include <map>

#include "commands/agent_settings/store.h"
#include "commands/llm/config.h"

namespace orvanta::opencode {

inline constexpr std::string_view kProviderId = "nerith-custom";
inline constexpr std::string_view kToolServerName = "nerith";

/// Before it serves a workspace the agent waits for a package install, which nothing here needs and which takes over a
/// minute to fail when the registry cannot be reached. So it runs with this variable on, and what it starts for the
/// user (local MCP servers, and through the guard plug-in shell commands) with it off.
inline constexpr const char* kNpmOffline = "npm_config_offline";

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
  std::map<std::string, std::string> secrets;
};

AgentConfig build_opencode_config(const AgentConfigInputs& inputs);

/// "provider/model".
std::string model_reference(std::string_view model, std::string_view provider = kProviderId);

}  // namespace orvanta::opencode
