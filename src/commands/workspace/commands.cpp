/*
 * Connects the workspace commands to the command table and creates the state that holds the active
 * workspace. It does no file work itself: each row ties a public command name to a function
 * declared elsewhere and to the names of its arguments.
 */
#include "commands/workspace/commands.h"

#include "commands/workspace/active.h"
#include "commands/workspace/files.h"
#include "commands/workspace/projects.h"
#include "shell/command_table.h"

namespace orvanta::workspace {
namespace {

void register_commands(CommandTable& table) {
  // The command and argument names are plain strings that the compiler cannot check against their
  // callers, so a rename has to be made on both sides.
  table.add("opencode_read_workspace_file", opencode_read_workspace_file, {"workspaceDir", "relPath"});
  table.add("opencode_read_workspace_binary_base64", opencode_read_workspace_binary_base64,
            {"workspaceDir", "relPath"});
  table.add("opencode_write_workspace_file", opencode_write_workspace_file, {"workspaceDir", "relPath", "content"});
  table.add("opencode_write_workspace_binary", opencode_write_workspace_binary,
            {"workspaceDir", "relPath", "base64Data"});
  table.add("opencode_open_workspace_file_external", opencode_open_workspace_file_external,
            {"workspaceDir", "relPath"});
  table.add("opencode_import_skill_md", opencode_import_skill_md, {"workspaceDir", "skillName", "markdownContent"});
  table.add("opencode_prepare_word_workspace", opencode_prepare_word_workspace, {"workspaceId", "content"});

  // The last four commands also set a text for a failed task. Each ends in a colon and a space,
  // ready for a cause to follow.
  table
      .add("opencode_create_project_directory", opencode_create_project_directory,
           {"parentDir", "folderName", "projectName", "scaffoldStandard"})
      .on_task_failure("创建研究项目目录失败: ");
  table
      .add("opencode_ensure_project_workspace", opencode_ensure_project_workspace,
           {"projectId", "projectName", "customDir", "scaffoldStandard"})
      .on_task_failure("初始化论文工程目录失败: ");
  table.add("opencode_list_workspace_inventory", opencode_list_workspace_inventory, {"workspaceDir", "sessionMainFile"})
      .on_task_failure("读取工作区清单失败: ");
  table.add("opencode_run_integrity_gates", opencode_run_integrity_gates, {"workspaceDir", "sessionMainFile"})
      .on_task_failure("执行门禁核验失败: ");
}

}  // namespace

// No shut_down is given, so that member keeps its default.
const Feature feature{.manage = [](App& app) { app.manage<ActiveWorkspaceState>(); },
                      .add_commands = register_commands};

}  // namespace orvanta::workspace
