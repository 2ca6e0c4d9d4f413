// The commands of the version-control panel: git on the open project, and GitHub's command line.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::git {

void register_commands(CommandTable& table);

}  // namespace orvanta::git
