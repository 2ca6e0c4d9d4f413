// One agent server: the outside program, listening on a loopback port behind a password of its own.
#pragma once

#include <thread>

#include "commands/opencode/config/environment.h"
#include "commands/opencode/runtime/binary.h"
#include "commands/opencode/runtime/connection.h"
#include "commands/opencode/runtime/folder.h"
#include "shell/app.h"

namespace orvanta::opencode {

struct AgentLaunch {
  AgentBinary binary;
  RuntimeFolder folder;
  Secrets secrets;
  bool allow_expert_bash;
};

uint16_t find_free_local_port();
CommandLine agent_command_line(const AgentLaunch& launch, const AgentConnection& connection);

class RunningOpenCodeServer {
 public:
  /// Starts the program on the connection's port. From here on it ends with this object, and with the application.
  RunningOpenCodeServer(const AgentLaunch& launch, AgentConnection connection);
  ~RunningOpenCodeServer() { terminate(); }

  /// Waits for the first healthy answer, then starts passing the server's events to the page. False when the program
  /// exited because another took its port after it was chosen; it can then start again on another.
  [[nodiscard]] bool await_health(App& app);
  bool is_healthy();
  /// Ends the events, the process and all that it started, also when the process itself is already gone.
  void terminate();

  const AgentConnection connection;
  const AgentBinary binary;
  const bool allow_expert_bash;
  std::optional<std::string> version;

 private:
  Child child_;
  std::once_flag terminated_;
  std::jthread event_stream_;
};

}  // namespace orvanta::opencode
