/*
 * Registers the commands that get and set a workspace's figure theme and offers them to the shell
 * through the `feature` constant.
 */
#include "commands/figures/commands.h"

#include "commands/figures/theme.h"
#include "shell/command_table.h"

namespace orvanta::figures {
namespace {

void register_commands(CommandTable& table) {
  table.add("nerith_figure_theme_get", nerith_figure_theme_get, {"workspaceDir"});
  table.add("nerith_figure_theme_set", nerith_figure_theme_set, {"workspaceDir", "input"});
}

}  // namespace

// A namespace-scope const is internal by default; the `extern` declaration in commands.h is what
// makes it linkable elsewhere.
const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::figures
