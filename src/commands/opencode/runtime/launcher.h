// The one place that starts the agent. It starts lazily, and settings reach it only through a new start, which writes
// its whole configuration afresh.
#pragma once

#include "commands/agent_settings/form.h"
#include "commands/opencode/runtime/state.h"
#include "commands/opencode/runtime/status.h"

namespace orvanta::opencode {

/// Keeps a healthy server that runs with the same setting. A missing program is a status with `error`, not a failure.
OpenCodeRuntimeStatus opencode_ensure_started(App& app, std::optional<bool> allow_expert_bash);
/// The same, but always with a new server.
OpenCodeRuntimeStatus opencode_reload_config(App& app, std::optional<bool> allow_expert_bash);

/// Restarts a running agent; the save counts whatever comes of that.
agent_settings::ZelmarMcpSettingsView opencode_save_mcp_settings(App& app,
                                                                 const agent_settings::ZelmarMcpSaveInput& input);

/// Starts the agent when none is recorded.
AgentConnection ensure_opencode_connection(App& app);

/// Starts the agent if need be, and when it gives no answer restarts it and asks once more. `when_unanswered` goes
/// before the cause of a second failure.
HttpResponse opencode_request_with_restart(App& app, const AgentRequest& request, std::string_view when_unanswered);

}  // namespace orvanta::opencode
