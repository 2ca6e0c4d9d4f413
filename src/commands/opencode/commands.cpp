/*
 * Offers the agent to the application as named commands and ties its state to the application's
 * life. The table gets two groups: one starts, reloads and stops the agent and handles its MCP
 * settings, the other works on sessions. One OpenCodeRuntimeState is created through the feature,
 * and the same object is handed to shut_down_agent at exit.
 */
#include "commands/opencode/commands.h"

#include "commands/opencode/runtime/launcher.h"
#include "commands/opencode/runtime/state.h"
#include "commands/opencode/sessions/lifecycle.h"
#include "commands/opencode/sessions/pending.h"
#include "commands/opencode/sessions/prompt.h"
#include "shell/command_table.h"

namespace orvanta::opencode {
namespace {

void register_runtime_commands(CommandTable& table) {
  table.add("opencode_ensure_started", opencode_ensure_started, {"allowExpertBash"});
  table.add("opencode_reload_config", opencode_reload_config, {"allowExpertBash"});
  // This command and the one that reads the MCP settings take no named arguments.
  table.add("opencode_stop", opencode_stop);
  table.add("opencode_get_mcp_settings", agent_settings::build_mcp_settings_view);
  table.add("opencode_save_mcp_settings", opencode_save_mcp_settings, {"input"});
}

// Each list begins with workspaceDir. Commands on one existing session name sessionId next;
// creating, listing, status and the two question commands do without it.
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

  // Questions are listed for a whole workspace and answered by requestId. Permissions belong to a
  // session, so both listing and replying need its id as well.
  table.add("opencode_session_questions", opencode_session_questions, {"workspaceDir"});
  table.add("opencode_answer_question", opencode_answer_question, {"workspaceDir", "requestId", "answers"});
  table.add("opencode_session_permissions", opencode_session_permissions, {"workspaceDir", "sessionId"});
  table.add("opencode_reply_permission", opencode_reply_permission,
            {"workspaceDir", "sessionId", "permissionId", "response"});
}

void register_commands(CommandTable& table) {
  register_runtime_commands(table);
  register_session_commands(table);
}

}  // namespace

// The exit step looks up the state that `manage` registered, so `manage` has to run before it.
const Feature feature{.manage = [](App& app) { app.manage<OpenCodeRuntimeState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { shut_down_agent(app.state<OpenCodeRuntimeState>()); }};

}  // namespace orvanta::opencode
