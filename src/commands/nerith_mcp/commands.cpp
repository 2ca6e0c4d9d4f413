/*
 * Puts nerith_mcp_bridge_reply into the command table, together with the names of its four
 * arguments.
 */
#include "commands/nerith_mcp/commands.h"

#include "commands/nerith_mcp/bridge.h"
#include "shell/command_table.h"

namespace orvanta::nerith_mcp {

void register_commands(CommandTable& table) {
  table.add("nerith_mcp_bridge_reply", nerith_mcp_bridge_reply, {"callId", "ok", "payload", "error"});
}

}  // namespace orvanta::nerith_mcp
