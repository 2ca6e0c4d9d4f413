/*
 * Keeps one agent server running and hands out connections to it. Every start goes through
 * `ensure_opencode_started`, which holds one lock throughout, keeps a server that still fits, or
 * stops it and launches another. A launch writes the configuration to disk, then tries ports until
 * the server reports healthy. The callers differ mainly in the test that they pass for replacing a
 * healthy server. Requests take the recorded connection without a health check, so a dead server
 * is noticed when one goes unanswered.
 */
#include "commands/opencode/runtime/launcher.h"

#include "base/crypto.h"
#include "base/text.h"
#include "commands/fs/workspace.h"
#include "commands/llm/transport.h"
#include "commands/opencode/config/document.h"
#include "commands/slides/runtime.h"
#include "commands/tool_server/server.h"

namespace orvanta::opencode {
namespace {

// Limits learned 10 minutes ago are used as they are; after 40 minutes the gateway is asked again.
constexpr Duration kListingFreshness = 30min;
constexpr Duration kListingTimeout = 2500ms;

constexpr const char* kBinaryMissing =
    "未找到 OpenCode 运行时内核（opencode）。请在构建应用时将其放入 binaries 目录，或全局安装 npm 包 opencode-ai。";

/// A port that is free when chosen is taken by another program before the agent binds it only under heavy load, so a
/// few choices are enough.
constexpr int kPortAttempts = 3;

/// Says which recorded server must go even if it looks healthy.
using MustReplace = std::function<bool(const RunningOpenCodeServer&)>;

bool never(const RunningOpenCodeServer&) { return false; }
bool always(const RunningOpenCodeServer&) { return true; }

// Runs before the configuration is built and cannot fail for want of an answer. If the gateway is
// silent, older limits stay as they were, and their age lets the next start ask again.
void refresh_model_limits(const OpenCodeRuntimeState& state, const llm::LlmConfig& models) {
  const auto age = model_limits::learned_limits_age(models.base_url);
  if (age && *age < kListingFreshness) return;
  const llm::GatewayLink link{state.client, trimmed(models.api_key), kListingTimeout, state.closing.get_token(),
                              kListingTimeout};
  const auto listing = if_possible([&] {
    HttpResponse response = link.client.send(link.request("GET", models.base_url + "/models"));
    fail_on_error_status(response);
    return Json::parse(response.read_body(llm::kMaxBodyBytes));
  });
  // An empty entry keeps the next starts from waiting for a gateway that does not answer.
  if (listing || !age) model_limits::learn_model_limits_from_listing(models.base_url, listing.value_or(Json()));
}

/// The agent reads the same converter that the slide engine runs; a copy that cannot be made only costs the agent that
/// skill.
void sync_converter_skill(const RuntimeFolder& folder) {
  try {
    slides::copy_ppt_master_skill(slides::find_ppt_master_dir(), folder.config / "skills/ppt-master");
  } catch (const std::exception& reason) {
    warn("could not sync bundled ppt-master skill: {}", reason.what());
  }
}

// The files must be in place before the process is launched. A failure to write them is thrown to
// the caller, who has by then already stopped the previous server.
std::shared_ptr<RunningOpenCodeServer> start_server(App& app, const AgentBinary& binary, const llm::LlmConfig& models,
                                                    const tool_server::McpServerInfo& tools, bool allow_expert_bash) {
  const auto& state = app.state<OpenCodeRuntimeState>();
  const RuntimeFolder folder{fs::opencode_runtime_dir()};
  const AgentConfig config = build_opencode_config({.models = models,
                                                    .settings = agent_settings::load_mcp_settings(),
                                                    .tool_server_url = tools.url,
                                                    .tool_server_token = tools.token,
                                                    .config_dir = folder.config,
                                                    .allow_expert_bash = allow_expert_bash});
  folder.prepare(config.document);
  sync_converter_skill(folder);
  const AgentLaunch launch{binary, folder, config.secrets, allow_expert_bash};
  // Each round has a new port and password. A server that does not become healthy costs one round,
  // and the third such round fails; an exception from the wait ends the loop at once.
  for (int attempt = 1;; ++attempt) {
    const AgentConnection connection{.client = state.client,
                                     .port = find_free_local_port(),
                                     .password = hex_encode(random_bytes(32)),
                                     .stop = state.closing.get_token(),
                                     .patience = state.patience};
    auto server = std::make_shared<RunningOpenCodeServer>(launch, connection);
    if (server->await_health(app)) return server;
    if (attempt == kPortAttempts) fail("OpenCode 内核的端口接连被其他程序占用，请稍后重试");
  }
}

// The stop request is checked under the slot's lock, after a start that may have taken long.
// Without this a server could be recorded although closing had begun; instead the reference is
// dropped and `Cancelled` thrown.
void record_server(OpenCodeRuntimeState& state, std::shared_ptr<RunningOpenCodeServer> server) {
  const auto slot = state.server.lock();
  if (state.closing.stop_requested()) throw Cancelled();
  *slot = std::move(server);
}

OpenCodeRuntimeStatus ensure_opencode_started(App& app, std::optional<bool> wanted_bash, const MustReplace& replace) {
  auto& state = app.state<OpenCodeRuntimeState>();
  // Held for the whole start: a second caller waits, then finds the server that the first one
  // recorded and can keep it.
  const std::lock_guard lock(state.start_lock);
  if (state.closing.stop_requested()) throw Cancelled();
  // No wish means the choice of the last start, which is remembered even if this start fails.
  const bool allow_expert_bash = wanted_bash.value_or(state.allow_expert_bash);
  state.allow_expert_bash = allow_expert_bash;

  const llm::LlmConfig models = llm::load_llm_config_or_default();
  refresh_model_limits(state, models);
  // Comes before the agent, whose configuration needs this server's address and token.
  const auto tools = tool_server::start_nerith_mcp_server(app);
  OpenCodeRuntimeStatus status = status_of_settings(models, tools.port, allow_expert_bash);

  auto server = state.server.copy();
  // A server started with full permissions off does not fit a wish for on, however healthy,
  // because the permissions are fixed in the configuration it was launched with.
  if (server && !replace(*server) && server->allow_expert_bash == allow_expert_bash && server->is_healthy()) {
    collect_runtime_status(*server, status);
    return status;
  }
  opencode_stop(state);
  const auto binary = find_agent_binary(state.bundled_folders);
  if (!binary) {
    // Returned in the status and not thrown; `ensure_opencode_connection` turns it into an
    // exception.
    status.error = kBinaryMissing;
    return status;
  }
  server = start_server(app, *binary, models, tools, allow_expert_bash);
  // Must come before the server is moved into the slot.
  collect_runtime_status(*server, status);
  record_server(state, std::move(server));
  return status;
}

}  // namespace

OpenCodeRuntimeStatus opencode_ensure_started(App& app, std::optional<bool> allow_expert_bash) {
  return ensure_opencode_started(app, allow_expert_bash, never);
}

// Replaces even a healthy server, since the configuration is built and written only at a launch.
OpenCodeRuntimeStatus opencode_reload_config(App& app, std::optional<bool> allow_expert_bash) {
  return ensure_opencode_started(app, allow_expert_bash, always);
}

// Saving comes first because the restart loads the settings again. Without a recorded server
// nothing is started, and a failed restart leaves the settings saved.
agent_settings::ZelmarMcpSettingsView opencode_save_mcp_settings(App& app,
                                                                 const agent_settings::ZelmarMcpSaveInput& input) {
  agent_settings::save_mcp_settings(input);
  if (app.state<OpenCodeRuntimeState>().server.copy()) if_possible([&] { opencode_reload_config(app, std::nullopt); });
  return agent_settings::build_mcp_settings_view();
}

AgentConnection ensure_opencode_connection(App& app) {
  const auto& state = app.state<OpenCodeRuntimeState>();
  if (const auto server = state.server.copy()) return server->connection;
  if (const auto error = opencode_ensure_started(app, std::nullopt).error) throw Error(*error);
  return opencode_connection(state);
}

// Any HTTP status counts as an answer and is returned; only a failure to get one leads to the
// restart. The request is then sent a second time, so one that was carried out but whose answer
// was lost may run twice.
HttpResponse opencode_request_with_restart(App& app, const AgentRequest& request, std::string_view when_unanswered) {
  const AgentConnection first = ensure_opencode_connection(app);
  if (auto response = if_possible([&] { return first.send(request); })) return std::move(*response);
  // Requests that fail together restart the agent once: the later ones find its successor, and leave that alone.
  const auto is_silent = [&](const auto& server) { return server.connection.password == first.password; };
  // A failure here is not lost: the next line tries again if no server is recorded, and throws the
  // reason.
  if_possible([&] { ensure_opencode_started(app, std::nullopt, is_silent); });
  const AgentConnection second = ensure_opencode_connection(app);
  return attempt(when_unanswered, [&] { return second.send(request); });
}

}  // namespace orvanta::opencode
