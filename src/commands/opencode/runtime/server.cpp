#include "commands/opencode/runtime/server.h"

#include "commands/opencode/config/environment.h"
#include "commands/opencode/runtime/event_stream.h"
#include "platform/socket.h"

namespace orvanta::opencode {
namespace {

constexpr int kHealthAttempts = 60;
constexpr Duration kHealthPause = 250ms;

Child spawn(const AgentLaunch& launch, const AgentConnection& connection) {
  return attempt(fmt::format("启动 OpenCode 内核失败 ({}): ", launch.binary.path),
                 [&] { return Child(agent_command_line(launch, connection), {.err = launch.folder.fresh_log()}); });
}

}  // namespace

uint16_t find_free_local_port() {
  const Descriptor probe = attempt("无法分配本机空闲端口: ", listen_on_loopback);
  return attempt("无法读取端口地址: ", [&] { return local_port(probe); });
}

CommandLine agent_command_line(const AgentLaunch& launch, const AgentConnection& connection) {
  const RuntimeFolder& folder = launch.folder;
  CommandLine command{.program = launch.binary.path,
                      .args = {"serve", "--hostname", "127.0.0.1", "--port", std::to_string(connection.port),
                               "--print-logs", "--log-level", "WARN"},
                      .env = {{"OPENCODE_CONFIG", folder.config_file},
                              {"OPENCODE_CONFIG_DIR", folder.config},
                              {"OPENCODE_DISABLE_CLAUDE_CODE_SKILLS", "true"},
                              {"OPENCODE_DISABLE_CLAUDE_CODE", "true"},
                              {"OPENCODE_TEST_HOME", folder.root},
                              {"XDG_CONFIG_HOME", folder.config},
                              {"XDG_DATA_HOME", folder.data},
                              {"XDG_CACHE_HOME", folder.cache},
                              {kNpmOffline, "true"},
                              {"OPENCODE_SERVER_USERNAME", kAgentUsername},
                              {kAgentPasswordVariable, connection.password},
                              // The guard plug-in applies it to shell commands.
                              {"NERITH_USER_ENVIRONMENT", user_environment(launch.secrets).dump()}}};
  command.env.insert(launch.secrets.begin(), launch.secrets.end());
  return command;
}

RunningOpenCodeServer::RunningOpenCodeServer(const AgentLaunch& launch, AgentConnection to_use)
    : connection(std::move(to_use)),
      binary(launch.binary),
      allow_expert_bash(launch.allow_expert_bash),
      child_(spawn(launch, connection)) {}

std::optional<HttpResponse> RunningOpenCodeServer::ask_health(Duration timeout) const {
  auto response = if_possible([&] { return connection.send({"GET", "/global/health", std::nullopt, timeout}); });
  return response && response->ok() ? std::move(response) : std::nullopt;
}

void RunningOpenCodeServer::await_health(App& app) {
  for (int attempt = 0; attempt < kHealthAttempts * connection.patience; ++attempt) {
    if (const auto exit = child_.try_wait()) {
      fail("OpenCode 内核提前退出 (code: {})，请检查二进制或配置",
           exit->code ? std::to_string(*exit->code) : exit->describe());
    }
    if (auto response = ask_health(800ms / connection.patience)) {
      version = if_possible([&] { return read_json(*response); }).value_or(Json())["version"].as_string();
      event_stream_ = std::jthread([&app, events = connection](std::stop_token stop) mutable {
        events.stop = std::move(stop);
        run_at_thread_edge([&] { run_agent_event_stream(app, events); });
      });
      return;
    }
    if (!sleep_unless_stopped(kHealthPause, connection.stop)) throw Cancelled();
  }
  fail("等待 OpenCode 内核就绪超时 (15s)");
}

bool RunningOpenCodeServer::is_healthy() { return !child_.try_wait() && ask_health(2s); }

void RunningOpenCodeServer::terminate() {
  std::call_once(terminated_, [this] {
    event_stream_ = {};
    child_.kill_tree();
  });
}

}  // namespace orvanta::opencode
