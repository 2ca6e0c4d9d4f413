#include "commands/fs/workspace.h"
#include "commands/opencode/config/document.h"
#include "commands/opencode/runtime/state.h"
#include "commands/tool_server/server.h"
#include "support/report.h"
#include "support/stand_in_gateway.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

using namespace opencode;

constexpr int kRounds = 7;

/// The same program on the configuration that is already written, asked as soon as it listens.
void start_bare_agent(const AgentLaunch& launch, std::optional<Child>& child) {
  const AgentConnection connection{.port = find_free_local_port(), .password = "password"};
  child.emplace(agent_command_line(launch, connection));
  const auto ask = [&](const char* path, Duration limit) {
    return connection.send_json({"GET", path, {}, limit}, path);
  };
  // A request that arrives while the agent is still setting up its listener is never answered.
  while (!if_possible([&] { ask("/global/health", 200ms); })) std::this_thread::sleep_for(20ms);
  if (ask("/mcp", 60s)["nerith"]["status"] != "connected") fail("the bare agent has no tools");
  ask("/skill", 60s);
}

/// What our start puts into the agent's environment, so that the bare agent reads its configuration the same way.
Secrets secrets_of_our_start(App& app, const RuntimeFolder& folder) {
  const auto tools = tool_server::start_nerith_mcp_server(app);
  return build_opencode_config({.models = llm::load_llm_config_or_default(),
                                .settings = agent_settings::load_mcp_settings(),
                                .tool_server_url = tools.url,
                                .tool_server_token = tools.token,
                                .config_dir = folder.config})
      .secrets;
}

}  // namespace

void run_benchmarks() {
  const test::StandInGateway gateway;
  const test::ScopedEnv no_model_list("OPENCODE_DISABLE_MODELS_FETCH", "true");
  test::TestApp app;
  auto& state = app.app().state<OpenCodeRuntimeState>();
  // Both sides wait for the status answers, however busy the machine is.
  state.patience = 20;
  const auto start = [&] {
    if (app.call("opencode_ensure_started")["mcp_connected"] != true) fail("the agent has no tools");
  };
  const RuntimeFolder folder{fs::opencode_runtime_dir()};
  const AgentLaunch launch{.binary = find_agent_binary(state.bundled_folders).value(),
                           .folder = folder,
                           .secrets = secrets_of_our_start(app.app(), folder)};
  // A round takes seconds, so the two sides take turns and share whatever else the machine is doing.
  std::vector<double> ours, theirs;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(median_millis(1, start));
    app.call("opencode_stop");
    std::optional<Child> bare;
    theirs.push_back(median_millis(1, [&] { start_bare_agent(launch, bare); }));
  }
  std::ranges::sort(ours);
  std::ranges::sort(theirs);
  report({.name = "opencode_ensure_started, cold",
          .ours = ours[kRounds / 2],
          .comparison = "the bare agent",
          .theirs = theirs[kRounds / 2],
          .target = 1.2});
}

}  // namespace orvanta::bench
