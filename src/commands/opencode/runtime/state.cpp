#include "commands/opencode/runtime/state.h"

namespace orvanta::opencode {

AgentConnection opencode_connection(const OpenCodeRuntimeState& state) {
  const auto server = state.server.copy();
  if (!server) fail("OpenCode 内核尚未启动，请先初始化运行时");
  return server->connection;
}

void opencode_stop(OpenCodeRuntimeState& state) {
  // Under the lock, so that no new server starts on the same data while this one is ending.
  const auto slot = state.server.lock();
  if (const auto server = std::exchange(*slot, nullptr)) server->terminate();
}

void shut_down_agent(OpenCodeRuntimeState& state) {
  state.closing.request_stop();
  opencode_stop(state);
}

}  // namespace orvanta::opencode
