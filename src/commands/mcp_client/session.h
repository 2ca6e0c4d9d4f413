// One running paper-search MCP server, spoken to in JSON-RPC over its standard input and output, a message a line.
#pragma once

#include <stop_token>

#include "base/json.h"
#include "base/line_splitter.h"
#include "platform/child.h"

namespace orvanta::mcp_client {

/// For one thread at a time. Destroying it ends the server.
class PaperMcpSession {
 public:
  /// Starts the server, greets it and asks for its tools. `stop` ends any wait with `Cancelled`.
  PaperMcpSession(const CommandLine& launcher, Duration reply_timeout, std::stop_token stop);

  /// The reply's result; throws its error.
  Json request(std::string_view method, Json params);

  const std::string& launcher_text() const { return launcher_text_; }
  /// Empty when the server would not list them.
  const std::vector<std::string>& tool_names() const { return tool_names_; }

 private:
  /// These three give false or nothing when the deadline passes.
  bool await(const Descriptor& pipe, short events, const Deadline& deadline);
  bool send(const Json& message, const Deadline& deadline);
  std::optional<std::string_view> next_line(const Deadline& deadline);

  std::string launcher_text_;
  Duration reply_timeout_;
  std::stop_token stop_;
  Child server_;
  LineSplitter lines_;
  uint64_t next_id_ = 1;
  std::vector<std::string> tool_names_;
};

}  // namespace orvanta::mcp_client
