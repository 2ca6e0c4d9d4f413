/*
 * Turns the page's messages into the request's JSON and reads a reply's choice back into a
 * ChatAnswer. Building and has_images share one filter for images, so they agree on which messages
 * have some.
 */
#include "commands/llm/chat/messages.h"

#include "base/text.h"

namespace orvanta::llm {
namespace {

constexpr size_t kMaxImagesPerMessage = 4;

// Blank entries do not use up the limit: a blank one followed by five addresses yields the first
// four addresses. The views point into `message`, which must outlive them.
std::vector<std::string_view> usable_images(const LlmMessage& message) {
  std::vector<std::string_view> usable;
  if (!message.images) return usable;
  for (const std::string& image : *message.images) {
    if (!is_blank(image) && usable.size() < kMaxImagesPerMessage) usable.push_back(image);
  }
  return usable;
}

Json content_with_images(const LlmMessage& message) {
  const auto images = usable_images(message);
  // Without images the content stays a plain string instead of a list of parts.
  if (images.empty()) return message.content;
  Json parts = Json::array({Json::object({{"type", "text"}, {"text", message.content}})});
  for (const std::string_view image : images) {
    parts.push_back(Json::object({{"type", "image_url"}, {"image_url", Json::object({{"url", image}})}}));
  }
  return parts;
}

}  // namespace

Json build_chat_messages(const std::vector<LlmMessage>& messages, Images images) {
  Json built = Json::array();
  for (const LlmMessage& message : messages) {
    Json entry = Json::object({{"role", message.role}});
    entry.set("content", images == Images::include ? content_with_images(message) : Json(message.content));
    built.push_back(std::move(entry));
  }
  return built;
}

bool has_images(const std::vector<LlmMessage>& messages) {
  return std::ranges::any_of(messages, [](const LlmMessage& message) { return !usable_images(message).empty(); });
}

bool ChatAnswer::is_reasoning_only() const { return is_blank(content) && !is_blank(reasoning); }

// Goes by presence, not by content: an empty object under `preferred` is still chosen. The
// reference points into `choice`.
const Json& choice_message(const Json& choice, std::string_view preferred, std::string_view other) {
  return choice[choice.contains(preferred) ? preferred : other];
}

namespace {

// Gateways differ in the name of this member; "reasoning_content" wins when both are there.
const Json& reasoning_field(const Json& message) {
  return message[message.contains("reasoning_content") ? "reasoning_content" : "reasoning"];
}

}  // namespace

ChatAnswer read_answer(const Json& choice, const Json& message) {
  return {message["content"].text(), reasoning_field(message).text(), choice["finish_reason"].as_string()};
}

}  // namespace orvanta::llm
