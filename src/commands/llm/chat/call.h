// What every chat request has in common: the choice of model and output budget, the body, the corrective re-sends when
// a gateway refuses it, and the adjustment for a second attempt. Reading the reply is left to each kind of chat.
#pragma once

#include "base/record.h"
#include "commands/llm/transport.h"

namespace orvanta::llm {

enum class TaskProfile { micro_json, tool_loop, synthesis, long_review, tikz_code };
ORVANTA_ENUM(TaskProfile, micro_json, tool_loop, synthesis, long_review, tikz_code)

struct ChatOptions {
  std::optional<std::string> model_tier;
  std::optional<std::string> custom_model;
  std::optional<double> temperature;
  std::optional<uint32_t> max_tokens;
  std::optional<TaskProfile> task_profile;
};

std::string choose_chat_model(const LlmConfig& config, const ChatOptions& options);
/// By its name, or because the conversation already holds reasoning.
bool is_reasoning_model(std::string_view model, const Json& messages = {});

/// One chat over its one or two attempts. What a re-send changes in the body stays changed.
class ChatCall {
 public:
  /// Sends `body` as it is; it names the model.
  ChatCall(GatewayLink link, const LlmConfig& config, Json body);
  ChatCall(GatewayLink link, const LlmConfig& config, const ChatOptions& options, Json messages);

  Json& body() { return body_; }
  const GatewayLink& link() const { return link_; }
  /// The model that answered, or "chosen -> fallback" when both refused.
  const std::string& model_label() const { return model_label_; }

  /// What to send in place of the messages when the gateway refuses their images.
  void allow_text_only(Json messages) { text_only_messages_ = std::move(messages); }

  /// Answers a refusal by dropping the reasoning hints, then the images, then by turning to the other model. Throws
  /// when the gateway does not reply.
  GatewayOutcome send_chat_request();

  /// After an answer that was cut short: moves to a model that does not reason, or doubles the budget. False when
  /// that cannot help, or has been tried.
  bool adjust_chat_for_retry(bool reasoning_only);

  /// Fails with the error that the reply carries, if any.
  void check_upstream_error(const Json& reply) const;
  /// The first choice of a whole JSON reply.
  Json read_first_choice(HttpResponse& response, std::string_view when_not_json) const;
  /// "[模型: m] (HTTP 500): ...".
  std::string describe(const HttpFailure& failure, size_t max_chars = 280) const;

 private:
  GatewayOutcome post() const { return post_json(link_, url_, body_); }
  void apply_low_reasoning_hints();
  void strip_reasoning_hints();
  bool strip_hints_rejected_by(const GatewayOutcome& outcome);
  void resend_without_images(GatewayOutcome& outcome);
  void resend_to_fallback(GatewayOutcome& outcome, const std::string& fallback);

  GatewayLink link_;
  std::string url_;
  Json body_;
  std::string model_label_;
  std::string fast_model_;
  std::optional<std::string> fallback_model_;
  std::optional<TaskProfile> profile_;
  std::optional<Json> text_only_messages_;
  bool has_hints_ = false;
  bool is_second_attempt_ = false;
};

}  // namespace orvanta::llm
