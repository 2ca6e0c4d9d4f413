// The plug-in commands come in groups, a few to a file; `register_commands` binds them all.
#pragma once

#include "shell/command_table.h"

namespace orvanta::plugins {

void register_dialogs(CommandTable& table);
void register_events(CommandTable& table);
void register_files(CommandTable& table);
void register_paths(CommandTable& table);
void register_programs(CommandTable& table);
void register_system(CommandTable& table);

}  // namespace orvanta::plugins
