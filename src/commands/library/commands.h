// The paper library with its imports and search, and the research projects that are kept in the same database.
#pragma once

#include "shell/command_table.h"

namespace orvanta::library {

void register_commands(CommandTable& table);

}  // namespace orvanta::library
