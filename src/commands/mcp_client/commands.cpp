/*
 * Plugs paper search into the application: two thin commands forward to one shared
 * `PaperMcpState`, and the feature record ties that state to the application's start and end.
 */
#include "commands/mcp_client/commands.h"

#include "commands/mcp_client/state.h"
#include "commands/mcp_client/tool_results.h"
#include "shell/command_table.h"

namespace orvanta::mcp_client {
namespace {

McpPaperStatus mcp_paper_status(PaperMcpState& state) { return state.status(); }

McpPaperSearchResult mcp_paper_search_tool(PaperMcpState& state, const std::string& tool_name, const Json& arguments) {
  return read_tool_result(tool_name, state.call_tool(tool_name, arguments));
}

void register_commands(CommandTable& table) {
  table.add("mcp_paper_status", mcp_paper_status);
  table.add("mcp_paper_search_tool", mcp_paper_search_tool, {"toolName", "arguments"});
}

}  // namespace

// `shut_down` looks up the state that `manage` registered, so both must name the same type.
const Feature feature{.manage = [](App& app) { app.manage<PaperMcpState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { app.state<PaperMcpState>().shut_down(); }};

}  // namespace orvanta::mcp_client
