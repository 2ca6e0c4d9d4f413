/*
 * Starts one agent process on a loopback port, waits until it answers its health path, and then
 * runs its event stream beside it. The connection is made before the process and goes to the
 * command line, the health probes and the event thread, so they all talk to the same server. The
 * constructor only spawns; the version is set and events flow once await_health succeeds. Ending
 * goes through terminate, which stops the event thread before it kills the process tree.
 */
#include "commands/opencode/runtime/server.h"

#include "base/concurrently.h"
#include "commands/opencode/config/environment.h"
#include "commands/opencode/runtime/event_stream.h"
#include "platform/socket.h"

namespace orvanta::opencode {
namespace {

// 60 attempts with a pause of 250 ms make the 15 s that the timeout message in await_health names,
// so change them together.
constexpr int kHealthAttempts = 60;
constexpr Duration kHealthPause = 250ms;
constexpr Duration kHealthTimeout = 800ms;

Child spawn(const AgentLaunch& launch, const AgentConnection& connection) {
  return attempt(fmt::format("启动 OpenCode 内核失败 ({}): ", launch.binary.path),
                 [&] { return Child(agent_command_line(launch, connection), {.err = launch.folder.fresh_log()}); });
}

/// The agent exited because another program took its port between its choice and the agent's start.
struct PortTaken {};

bool someone_listens_on(uint16_t port) {
  return if_possible([&] { connect_to_loopback(port); });
}

struct HealthAnswer {
  std::optional<std::string> version;
};

// An empty result means no healthy answer. A success whose body is unreadable or lacks a version
// still counts as healthy, with an empty version inside.
std::optional<HealthAnswer> ask_health(const AgentConnection& connection, Duration timeout) {
  auto response = if_possible([&] { return connection.send({"GET", "/global/health", std::nullopt, timeout}); });
  if (!response || !response->ok()) return std::nullopt;
  return HealthAnswer{if_possible([&] { return read_json(*response); }).value_or(Json())["version"].as_string()};
}

/// The agent takes connections a moment before it serves them, and never answers a request that arrives in that
/// moment. So no attempt waits for the one before it to give up: a new one starts after every pause until one is
/// answered, and those still waiting then end.
std::optional<HealthAnswer> poll_health(const AgentConnection& connection,
                                        const std::function<void()>& fail_if_exited) {
  // A stop source of its own lets the first answer end the other probes without touching the
  // connection's own token.
  std::stop_source answered;
  const std::stop_callback on_closing(connection.stop, [&] { answered.request_stop(); });
  AgentConnection probe = connection;
  probe.stop = answered.get_token();
  Guarded<std::optional<HealthAnswer>> first;
  std::vector<std::future<void>> attempts;
  // Declared after the futures, so it runs before they are destroyed: when fail_if_exited throws,
  // the probes still waiting are told to stop first.
  const ScopeExit end_waiting([&] { answered.request_stop(); });
  for (int attempt = 0; attempt < kHealthAttempts * connection.patience && !answered.stop_requested(); ++attempt) {
    fail_if_exited();
    std::erase_if(attempts, [](const auto& done) { return done.wait_for(0s) == std::future_status::ready; });
    attempts.push_back(start_concurrently([&] {
      // Patience multiplies the time limits of requests, so the division keeps a probe near 800
      // ms. Patience adds attempts instead: 2 gives 120 of them.
      auto answer = ask_health(probe, kHealthTimeout / connection.patience);
      if (!answer) return;
      // The first healthy answer wins. It is stored before the stop request, which ends the loop
      // and its pause early.
      if (const auto slot = first.lock(); !*slot) *slot = std::move(answer);
      answered.request_stop();
    }));
    sleep_unless_stopped(kHealthPause, answered.get_token());
  }
  // The last attempts keep their whole time limit.
  for (const auto& running : attempts) running.wait();
  // Without this, closing the application would look to await_health like a timeout.
  if (connection.stop.stop_requested()) throw Cancelled();
  return first.copy();
}

}  // namespace

// The probing socket closes on return, so the port is free for the agent but also for others until
// the agent binds it. await_health recognises that case.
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

// Members are initialised in the order of their declaration, so `connection` is already filled
// when spawn reads it. `to_use` has been moved from by then.
RunningOpenCodeServer::RunningOpenCodeServer(const AgentLaunch& launch, AgentConnection to_use)
    : connection(std::move(to_use)),
      binary(launch.binary),
      allow_expert_bash(launch.allow_expert_bash),
      child_(spawn(launch, connection)) {}

bool RunningOpenCodeServer::await_health(App& app) {
  std::optional<HealthAnswer> answer;
  try {
    answer = poll_health(connection, [this] {
      const auto exit = child_.try_wait();
      if (!exit) return;
      // Another listener on the port explains the exit and leads to false. With none, the exit is
      // a failure that carries its code.
      if (someone_listens_on(connection.port)) throw PortTaken();
      fail("OpenCode 内核提前退出 (code: {})，请检查二进制或配置",
           exit->code ? std::to_string(*exit->code) : exit->describe());
    });
  } catch (const PortTaken&) {
    return false;
  }
  if (!answer) fail("等待 OpenCode 内核就绪超时 (15s)");
  version = answer->version;
  // The thread takes a copy of the connection because it swaps in its own stop token. `app` is
  // held by reference and must outlive the thread.
  event_stream_ = std::jthread([this, &app, events = connection](std::stop_token stop) mutable {
    events.stop = std::move(stop);
    run_at_thread_edge([&] { run_agent_event_stream(app, events, [this] { return child_.try_wait().has_value(); }); });
  });
  return true;
}

// Looking at the process first spares a dead one the 2 s request, and keeps another program on the
// same port from passing for it.
bool RunningOpenCodeServer::is_healthy() { return !child_.try_wait() && ask_health(connection, 2s); }

void RunningOpenCodeServer::terminate() {
  // Both an explicit call and the destructor come here; the second does nothing.
  std::call_once(terminated_, [this] {
    // Assigning an empty jthread requests a stop and joins, so the stream no longer uses `child_`
    // when the process is killed.
    event_stream_ = {};
    child_.kill_tree();
  });
}

}  // namespace orvanta::opencode
