// What the page is told about the agent: whether it runs, from where, and with which models, tools and skills.
#pragma once

#include "commands/llm/config.h"
#include "commands/model_limits/model_limits.h"
#include "commands/opencode/runtime/server.h"

namespace orvanta::opencode {

struct OpenCodeSkillEntry {
  std::string name;
  std::string description;
  std::string location;
  /// "builtin" or "workspace".
  std::string scope;
};
ORVANTA_RECORD(OpenCodeSkillEntry, snake_case, name, description, location, scope)

struct OpenCodeRuntimeStatus {
  bool running = false;
  bool healthy = false;
  std::optional<std::string> version;
  std::optional<Path> binary_path;
  BinarySource binary_source = BinarySource::missing;
  std::optional<uint16_t> port;
  uint16_t mcp_port = 0;
  bool mcp_connected = false;
  bool allow_expert_bash = true;
  std::string model_pro;
  std::string model_fast;
  uint64_t model_pro_context_limit = 0;
  uint64_t model_fast_context_limit = 0;
  model_limits::ContextLimits model_context_limits;
  std::string base_url;
  /// Also true for a gateway on this machine, which needs none.
  bool has_api_key = false;
  std::vector<OpenCodeSkillEntry> skills;
  std::optional<std::string> error;
};
ORVANTA_RECORD(OpenCodeRuntimeStatus, snake_case, running, healthy, version, binary_path, binary_source, port, mcp_port,
               mcp_connected, allow_expert_bash, model_pro, model_fast, model_pro_context_limit,
               model_fast_context_limit, model_context_limits, base_url, has_api_key, skills, error)

/// All that is known without a server.
OpenCodeRuntimeStatus status_of_settings(const llm::LlmConfig& models, uint16_t mcp_port, bool allow_expert_bash);

/// Adds what a healthy server says about itself. A question that it leaves unanswered is no failure.
void collect_runtime_status(const RunningOpenCodeServer& server, OpenCodeRuntimeStatus& status);

}  // namespace orvanta::opencode
