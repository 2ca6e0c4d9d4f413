// The commands on the agent, its sessions and the workspaces it works in.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::opencode {

void register_commands(CommandTable& table);

}  // namespace orvanta::opencode
