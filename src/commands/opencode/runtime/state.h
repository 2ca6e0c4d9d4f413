// Which agent server is running, if any. Only the launcher puts one here.
#pragma once

#include "commands/opencode/runtime/server.h"

namespace orvanta::opencode {

struct OpenCodeRuntimeState {
  /// Held for a whole launch, so that starts never overlap.
  std::mutex start_lock;
  /// The user's "full permissions" switch as the last launch had it. Under `start_lock`.
  bool allow_expert_bash = true;
  Guarded<std::shared_ptr<RunningOpenCodeServer>> server;
  HttpClient client;
  std::stop_source closing;

  std::vector<Path> bundled_folders = bundled_binary_folders();
  /// Multiplies the time limits of requests to the agent.
  int patience = 1;
};

/// Fails when no server is recorded. A recorded one may have died; that shows when a request fails.
AgentConnection opencode_connection(const OpenCodeRuntimeState& state);

void opencode_stop(OpenCodeRuntimeState& state);

/// Also ends a launch that is under way, and refuses later ones.
void shut_down_agent(OpenCodeRuntimeState& state);

}  // namespace orvanta::opencode
