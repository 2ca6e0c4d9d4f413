/*
 * Fills one table with the commands of each group; the gate's list must name them too.
 */
#include "shell/plugins/groups.h"

namespace orvanta::plugins {

void register_commands(CommandTable& table) {
  register_dialogs(table);
  register_events(table);
  register_files(table);
  register_paths(table);
  register_programs(table);
  register_system(table);
}

}  // namespace orvanta::plugins
