/*
 * Binds the command names the page uses to their handlers, and ties the shared LlmStreamState to
 * the app. The chat and embedding handlers work on that one state, which is how a cancel finds a
 * running request.
 */
#include "commands/llm/commands.h"

#include "commands/llm/chat/completion.h"
#include "commands/llm/chat/stream.h"
#include "commands/llm/embeddings.h"
#include "commands/llm/settings/account.h"
#include "commands/llm/settings/connection_check.h"
#include "commands/llm/state.h"
#include "shell/command_table.h"

namespace orvanta::llm {

namespace {

// The names are matched to the handler's parameters by position, leaving out the app and the
// state. Reordering a handler's parameters means reordering its list here: "modelTier" comes
// before "customModel" because llm_chat_complete takes them that way.
void register_commands(CommandTable& table) {
  table.add("llm_get_config", llm_get_config);
  table.add("llm_save_config", llm_save_config, {"config"});
  table.add("llm_test_connection", llm_test_connection, {"config"});

  table.add("llm_embed", llm_embed, {"texts", "model"});
  table.add("llm_chat_stream", llm_chat_stream, {"request"});
  table
      .add("llm_chat_complete", llm_chat_complete,
           {"messages", "modelTier", "customModel", "temperature", "maxTokens", "taskProfile", "requestId"})
      .on_task_failure("请求任务异常: ");
  table
      .add("llm_tool_turn", llm_tool_turn,
           {"messages", "tools", "modelTier", "customModel", "temperature", "maxTokens", "taskProfile", "requestId"})
      .on_task_failure("工具调用任务异常: ");
  table.add("llm_cancel_stream", llm_cancel_stream, {"requestId"});

  table.add("zelmar_auth_login", zelmar_auth_login, {"username", "password"});
  table.add("zelmar_auth_logout", zelmar_auth_logout);
  table.add("zelmar_auth_profile", zelmar_auth_profile);
  table.add("zelmar_get_catalog", zelmar_get_catalog);
}

}  // namespace

// The state must be managed before a command can use it, and it is the same object that is shut
// down at the end.
const Feature feature{.manage = [](App& app) { app.manage<LlmStreamState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { app.state<LlmStreamState>().shut_down(); }};

}  // namespace orvanta::llm
