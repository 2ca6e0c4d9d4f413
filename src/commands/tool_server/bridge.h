// Hands the page a job that only a browser can do, as the event "nerith-mcp-bridge-request", and waits for its reply.
#pragma once

#include "commands/tool_server/tool_call.h"

namespace orvanta::tool_server {

struct BridgeJobKind {
  std::string_view name;
  std::string_view id_prefix;
  std::string_view when_cancelled;
  std::string_view when_late;
};

/// The page's payload. Its failure text is thrown unchanged.
Json call_frontend_bridge(const ToolCall& call, const BridgeJobKind& kind, const Json& args);

/// A reply to a call that is unknown, over or already answered is ignored.
void nerith_mcp_bridge_reply(NerithMcpServerState& state, const std::string& call_id, bool ok,
                             const std::optional<Json>& payload, const std::optional<std::string>& error);

}  // namespace orvanta::tool_server
