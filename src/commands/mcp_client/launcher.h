// How the outside paper-search MCP server is started on this machine.
#pragma once

#include "platform/child.h"

namespace orvanta::mcp_client {

/// A copy with its own environment that ships with the application, else the package through uvx.
std::optional<CommandLine> find_paper_mcp_launcher();

/// The program and its arguments, for showing.
std::string launcher_text(const CommandLine& launcher);

}  // namespace orvanta::mcp_client
