/*
 * Registers the commands that compile a manuscript, save and list its versions, and copy it out.
 */
#include "commands/paper_versions/commands.h"

#include "commands/paper_versions/compile.h"
#include "commands/paper_versions/copies.h"
#include "commands/paper_versions/save.h"
#include "shell/command_table.h"

namespace orvanta::paper_versions {

namespace {

void register_commands(CommandTable& table) {
  table.add("opencode_compile_workspace_latex", opencode_compile_workspace_latex, {"workspaceDir", "mainFile"});
  table.add("paper_save_version", paper_save_version, {"workspaceDir", "mainFile", "label"});
  table.add("paper_list_versions", paper_list_versions, {"workspaceDir"});
  // The names follow the order of the function's parameters from the workspace on. The App and the
  // compilation state before them have no name here.
  table.add("paper_create_project", paper_create_project, {"workspaceDir", "mainFile", "kind", "label"});
  table.add("paper_export_archive", paper_export_archive, {"workspaceDir", "mainFile"});
}

}  // namespace

const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::paper_versions
