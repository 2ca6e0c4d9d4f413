// Chats that arrive piece by piece. The command returns at once; the answer follows as "llm-stream-chunk" events and
// ends with exactly one "llm-stream-done" or "llm-stream-error".
#pragma once

#include "commands/llm/chat/call.h"
#include "commands/llm/chat/messages.h"
#include "commands/llm/state.h"
#include "shell/app.h"

namespace orvanta::llm {

struct LlmChatRequest : ChatOptions {
  std::string request_id;
  std::vector<LlmMessage> messages;
  /// The answer is worthless without the images, so they are never dropped.
  bool require_images = false;
};
ORVANTA_RECORD(LlmChatRequest, snake_case, request_id, messages, model_tier, custom_model, temperature, max_tokens,
               task_profile, (require_images, or_default))

void llm_chat_stream(App& app, LlmStreamState& state, LlmChatRequest request);

/// Stops a chat of any kind. A stream ends with a "done" whose finish reason is "cancelled".
void llm_cancel_stream(App& app, LlmStreamState& state, const std::string& request_id);

}  // namespace orvanta::llm
