// Chats that are answered in one piece: a plain completion, and one turn of function calling.
#pragma once

#include "commands/llm/chat/call.h"
#include "commands/llm/chat/messages.h"
#include "commands/llm/state.h"

namespace orvanta::llm {

struct PlainChatAnswer {
  std::string content;
  std::optional<std::string> reasoning_content;
  std::optional<std::string> finish_reason;
  bool truncated = false;
};
ORVANTA_RECORD(PlainChatAnswer, snake_case, content, reasoning_content, finish_reason, truncated)

struct ToolCall {
  std::string id;
  std::string name;
  /// As the model gave them, normally JSON text.
  std::string arguments;
};
ORVANTA_RECORD(ToolCall, snake_case, id, name, arguments)

struct ToolTurnResult {
  std::string content;
  std::string reasoning;
  std::vector<ToolCall> tool_calls;
  /// To append to the history; null when the tools were refused.
  Json assistant_message;
  bool tools_unsupported = false;
  std::string used_model;
  std::optional<std::string> finish_reason;
  bool truncated = false;
};
ORVANTA_RECORD(ToolTurnResult, snake_case, content, reasoning, tool_calls, assistant_message, tools_unsupported,
               used_model, finish_reason, truncated)

PlainChatAnswer llm_chat_complete(LlmStreamState& state, const std::vector<LlmMessage>& messages,
                                  std::optional<std::string> model_tier, std::optional<std::string> custom_model,
                                  std::optional<double> temperature, std::optional<uint32_t> max_tokens,
                                  std::optional<TaskProfile> task_profile,
                                  const std::optional<std::string>& request_id);

/// The messages and the tool definitions reach the gateway unchanged.
ToolTurnResult llm_tool_turn(LlmStreamState& state, Json::Array messages, Json::Array tools,
                             std::optional<std::string> model_tier, std::optional<std::string> custom_model,
                             std::optional<double> temperature, std::optional<uint32_t> max_tokens,
                             std::optional<TaskProfile> task_profile, const std::optional<std::string>& request_id);

}  // namespace orvanta::llm
