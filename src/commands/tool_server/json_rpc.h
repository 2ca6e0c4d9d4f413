// The MCP methods of the endpoint. A tool's failure is a result with `isError`, never a JSON-RPC error.
#pragma once

#include "shell/app.h"

namespace orvanta::tool_server {

inline constexpr int kInvalidRequest = -32600;

Json json_rpc_error(const Json& id, int code, const std::string& message);

/// Nothing for a notification. A message that is no single request of this protocol version gets -32600.
std::optional<Json> answer_json_rpc(App& app, std::string_view body);

}  // namespace orvanta::tool_server
