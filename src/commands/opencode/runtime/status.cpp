/*
 * Builds the page's status in two steps: first from the settings alone, then from a running
 * server. The second step writes into the record that the first one made and leaves the model and
 * key fields as they are. Its two questions to the server turn a failure into an empty answer, so
 * a silent server gives a shorter status and not an error.
 */
#include "commands/opencode/runtime/status.h"

#include "base/text.h"
#include "commands/llm/transport.h"
#include "commands/opencode/config/document.h"

namespace orvanta::opencode {
namespace {

Json ask(const AgentConnection& connection, std::string path) {
  return if_possible([&] { return connection.send_json({"GET", path, std::nullopt, 3s}, path); }).value_or(Json());
}

std::optional<std::string> scope_of(std::string_view location) {
  const std::string lower = ascii_lower(location);
  // The first match wins: a location with both "opencode-runtime" and ".opencode" in it is
  // "builtin".
  if (contains(lower, "opencode-runtime")) return "builtin";
  if (contains(lower, "workspaces") || contains(lower, ".opencode")) return "workspace";
  return std::nullopt;
}

std::vector<OpenCodeSkillEntry> skills_in(const Json& answer) {
  std::vector<OpenCodeSkillEntry> skills;
  for (const Json& skill : answer.items()) {
    const auto scope = scope_of(skill["location"].text());
    // Skills from other places, and those without a name, are left out.
    if (!scope || skill["name"].text().empty()) continue;
    skills.push_back({skill["name"].text(), skill["description"].text(), skill["location"].text(), *scope});
  }
  return skills;
}

}  // namespace

OpenCodeRuntimeStatus status_of_settings(const llm::LlmConfig& models, uint16_t mcp_port, bool allow_expert_bash) {
  using model_limits::lookup_model_limits;
  const std::string& url = models.base_url;
  return {.mcp_port = mcp_port,
          .allow_expert_bash = allow_expert_bash,
          .model_pro = models.pro_model,
          .model_fast = models.fast_model,
          .model_pro_context_limit = lookup_model_limits(url, models.pro_model).context_window,
          .model_fast_context_limit = lookup_model_limits(url, models.fast_model).context_window,
          .model_context_limits = model_limits::model_context_limits_for(url, {models.fast_model, models.pro_model}),
          .base_url = url,
          .has_api_key = !is_blank(models.api_key) || llm::is_loopback_url(url)};
}

void collect_runtime_status(const RunningOpenCodeServer& server, OpenCodeRuntimeStatus& status) {
  // Set without asking, so the caller must have found the server healthy before.
  status.running = status.healthy = true;
  status.version = server.version;
  status.binary_path = server.binary.path;
  status.binary_source = server.binary.source;
  status.port = server.connection.port;
  // An unanswered question or a missing entry has no "connected" status and gives false.
  status.mcp_connected = ask(server.connection, "/mcp")[kToolServerName]["status"] == "connected";
  status.skills = skills_in(ask(server.connection, "/skill"));
}

}  // namespace orvanta::opencode
