// The tool server's one command, by which the page answers a job.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::nerith_mcp {

void register_commands(CommandTable& table);

}  // namespace orvanta::nerith_mcp
