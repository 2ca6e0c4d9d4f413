// The commands that give the front end the outside paper-search MCP server.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::mcp {

void register_commands(CommandTable& table);

}  // namespace orvanta::mcp
