// The MCP endpoint through which the agent calls the application's tools: JSON-RPC over HTTP on a loopback port, behind
// a bearer token, for this address and no web site. Few connections wait at a time, each only for a while; a request
// whose head passes gets a thread of its own, and its call runs to its end even when the agent hangs up.
#pragma once

#include "commands/tool_server/state.h"

namespace orvanta::tool_server {

/// Starts the server once; later calls give the same address and token.
McpServerInfo start_nerith_mcp_server(App& app);

}  // namespace orvanta::tool_server
