// The commands on the open project's files.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::fs {

void register_commands(CommandTable& table);

}  // namespace orvanta::fs
