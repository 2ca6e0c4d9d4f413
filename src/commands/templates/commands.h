// The commands of the template library.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::templates {

void register_commands(CommandTable& table);

}  // namespace orvanta::templates
