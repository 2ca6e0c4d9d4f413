#include "commands/opencode/commands.h"

#include "commands/opencode/runtime/launcher.h"
#include "commands/opencode/sessions/lifecycle.h"
#include "commands/opencode/sessions/pending.h"
#include "commands/opencode/sessions/prompt.h"
#include "commands/opencode/workspace/files.h"
#include "commands/opencode/workspace/projects.h"
#include "shell/command_table.h"

namespace orvanta::opencode {
namespace {

void register_runtime_commands(CommandTable& table) {
  table.add("opencode_ensure_started", opencode_ensure_started, {"allowExpertBash"});
  table.add("opencode_reload_config", opencode_reload_config, {"allowExpertBash"});
  table.add("opencode_stop", opencode_stop);
  table.add("opencode_get_mcp_settings", agent_settings::build_mcp_settings_view);
  table.add("opencode_save_mcp_settings", opencode_save_mcp_settings, {"input"});
}

void register_session_commands(CommandTable& table) {
  table.add("opencode_session_create", opencode_session_create, {"workspaceDir", "title", "activateMcp"});
  table.add("opencode_session_list", opencode_session_list, {"workspaceDir"});
  table.add("opencode_session_status", opencode_session_status, {"workspaceDir"});
  table.add("opencode_session_messages", opencode_session_messages, {"workspaceDir", "sessionId"});
  table.add("opencode_session_delete", opencode_session_delete, {"workspaceDir", "sessionId"});
  table.add("opencode_abort_session", opencode_abort_session, {"workspaceDir", "sessionId"});
  table.add("opencode_compact_session", opencode_compact_session, {"workspaceDir", "sessionId", "modelTier"});
  table.add("opencode_fork_paper_session", opencode_fork_paper_session,
            {"workspaceDir", "sessionId", "messageId", "title"});
  table.add("opencode_send_prompt", opencode_send_prompt,
            {"workspaceDir", "sessionId", "agentId", "text", "system", "turnContext", "modelTier", "images",
             "exploreFilters"});

  table.add("opencode_session_questions", opencode_session_questions, {"workspaceDir"});
  table.add("opencode_answer_question", opencode_answer_question, {"workspaceDir", "requestId", "answers"});
  table.add("opencode_session_permissions", opencode_session_permissions, {"workspaceDir", "sessionId"});
  table.add("opencode_reply_permission", opencode_reply_permission,
            {"workspaceDir", "sessionId", "permissionId", "response"});
}

void register_workspace_commands(CommandTable& table) {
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

  table
      .add("opencode_create_project_directory", opencode_create_project_directory,
           {"parentDir", "folderName", "projectName", "scaffoldStandard"})
      .on_task_failure("创建研究项目目录失败: ");
  table
      .add("opencode_ensure_project_workspace", opencode_ensure_project_workspace,
           {"projectId", "projectName", "customDir", "scaffoldStandard"})
      .on_task_failure("初始化论文工程目录失败: ");
  table.add("opencode_list_workspace_inventory", build_workspace_inventory, {"workspaceDir", "sessionMainFile"})
      .on_task_failure("读取工作区清单失败: ");
  table.add("opencode_run_integrity_gates", opencode_run_integrity_gates, {"workspaceDir", "sessionMainFile"})
      .on_task_failure("执行门禁核验失败: ");
}

}  // namespace

void register_commands(CommandTable& table) {
  register_runtime_commands(table);
  register_session_commands(table);
  register_workspace_commands(table);
}

}  // namespace orvanta::opencode
