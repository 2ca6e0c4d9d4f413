// Keeps at most one session with the paper-search MCP server. The server is started by the first use that finds none,
// and is never probed: only a call that fails reveals that it has ended.
#pragma once

#include <memory>

#include "base/record.h"
#include "commands/mcp_client/session.h"

namespace orvanta::mcp_client {

struct McpPaperStatus {
  bool available = false;
  bool connected = false;
  std::string launcher;
  std::vector<std::string> tool_names;
  std::string message;
};
ORVANTA_RECORD(McpPaperStatus, snake_case, available, connected, launcher, tool_names, message)

/// Its uses run one after another.
class PaperMcpState {
 public:
  explicit PaperMcpState(Duration reply_timeout = 55s) : reply_timeout_(reply_timeout) {}

  /// Starts the server if need be. Every problem is part of the answer.
  McpPaperStatus status();
  /// The result of "tools/call". After a failure the server is started anew and asked once more.
  Json call_tool(const std::string& name, const Json& arguments);

  /// Ends a call that is under way, and the server.
  void shut_down();

 private:
  void ensure_session(const CommandLine& launcher);
  /// Drops the session when the call fails.
  Json call_once(const Json& params);

  Duration reply_timeout_;
  std::stop_source closing_;
  std::timed_mutex mutex_;
  std::unique_ptr<PaperMcpSession> session_;
};

}  // namespace orvanta::mcp_client
