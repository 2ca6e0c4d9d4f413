// The commands on the published literature: search, verification, snowball, full text, and material for slides.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::nerith {

void register_commands(CommandTable& table);

}  // namespace orvanta::nerith
