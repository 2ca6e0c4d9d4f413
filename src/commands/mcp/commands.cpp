/*
 * Exposes the paper-search state to the front end as two commands, one for its status and one that
 * runs a named tool and converts the raw reply.
 */
#include "commands/mcp/commands.h"

#include "commands/mcp/state.h"
#include "commands/mcp/tool_results.h"
#include "shell/command_table.h"

namespace orvanta::mcp {
namespace {

McpPaperStatus mcp_paper_status(PaperMcpState& state) { return state.status(); }

McpPaperSearchResult mcp_paper_search_tool(PaperMcpState& state, const std::string& tool_name, const Json& arguments) {
  return read_tool_result(tool_name, state.call_tool(tool_name, arguments));
}

}  // namespace

void register_commands(CommandTable& table) {
  table.add("mcp_paper_status", mcp_paper_status);
  // The names stand for the parameters after the state, in their order.
  table.add("mcp_paper_search_tool", mcp_paper_search_tool, {"toolName", "arguments"});
}

}  // namespace orvanta::mcp
