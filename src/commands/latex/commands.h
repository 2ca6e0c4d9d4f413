// The commands that find, install and run the TeX programs.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::latex {

void register_commands(CommandTable& table);

}  // namespace orvanta::latex
