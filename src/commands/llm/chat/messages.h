// A conversation as the page sends it, and a model's answer as the gateway returns it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvanta::llm {

struct LlmMessage {
  std::string role;
  std::string content;
  /// Addresses or data URLs.
  std::optional<std::vector<std::string>> images;
};
ORVANTA_RECORD(LlmMessage, snake_case, role, content, images)

enum class Images { include, leave_out };

/// The "messages" of a chat request. A message takes its first four images that are not blank.
Json build_chat_messages(const std::vector<LlmMessage>& messages, Images images);
bool has_images(const std::vector<LlmMessage>& messages);

struct ChatAnswer {
  std::string content;
  std::string reasoning;
  std::optional<std::string> finish_reason;

  /// The model spent its whole budget thinking.
  bool is_reasoning_only() const;
  bool is_truncated() const { return finish_reason == "length" || is_reasoning_only(); }
};

/// The member `preferred` of a reply's choice, or `other` when there is none: gateways mix up "message" and "delta".
const Json& choice_message(const Json& choice, std::string_view preferred = "message",
                           std::string_view other = "delta");
ChatAnswer read_answer(const Json& choice, const Json& message);

}  // namespace orvanta::llm
