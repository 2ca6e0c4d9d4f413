// Passes everything that the agent server reports on to the page, as "opencode-event".
#pragma once

#include <functional>

#include "commands/opencode/runtime/connection.h"
#include "shell/app.h"

namespace orvanta::opencode {

/// Keeps the server's event stream open, and opens it again when it breaks, until the connection's stop token fires
/// or the server has gone: its port may by then belong to another program, which is owed none of the agent's requests.
void run_agent_event_stream(App& app, const AgentConnection& connection, const std::function<bool()>& server_is_gone);

}  // namespace orvanta::opencode
