// The commands that keep a paper's versions and take it out of its workspace.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::paper_versions {

void register_commands(CommandTable& table);

}  // namespace orvanta::paper_versions
