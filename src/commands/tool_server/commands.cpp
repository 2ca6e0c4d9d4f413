/*
 * Sets up the tool server's state, registers the reply command on it and shuts that state down
 * with the application.
 */
#include "commands/tool_server/commands.h"

#include "commands/tool_server/bridge.h"
#include "commands/tool_server/state.h"
#include "shell/command_table.h"

namespace orvanta::tool_server {

namespace {

void register_commands(CommandTable& table) {
  // These names stand for the parameters after `state`, in their order.
  table.add("nerith_mcp_bridge_reply", nerith_mcp_bridge_reply, {"callId", "ok", "payload", "error"});
}

}  // namespace

const Feature feature{.manage = [](App& app) { app.manage<NerithMcpServerState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { app.state<NerithMcpServerState>().shut_down(); }};

}  // namespace orvanta::tool_server
