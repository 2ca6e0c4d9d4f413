// Passes everything that the agent server reports on to the page, as "opencode-event".
#pragma once

#include "commands/opencode/runtime/connection.h"
#include "shell/app.h"

namespace orvanta::opencode {

/// Keeps the server's event stream open, and opens it again when it breaks, until the connection's stop token fires.
void run_agent_event_stream(App& app, const AgentConnection& connection);

}  // namespace orvanta::opencode
