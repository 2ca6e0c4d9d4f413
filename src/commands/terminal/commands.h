// The commands on terminal sessions.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::terminal {

void register_commands(CommandTable& table);

}  // namespace orvanta::terminal
