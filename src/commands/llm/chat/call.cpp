/*
 * Builds the body of a chat completion and sends it, adapting it when the gateway refuses. The
 * options decide the model, token budget and reasoning hints; send_chat_request then drops hints,
 * images or the model in turn, according to the status of the refusal. These changes stay in
 * body_, so later sends start from the adapted request. When a reply is unusable,
 * adjust_chat_for_retry prepares one further attempt. model_label_ follows the model in use,
 * because the error texts name it.
 */
#include "commands/llm/chat/call.h"

#include "base/text.h"
#include "commands/llm/chat/messages.h"

namespace orvanta::llm {
namespace {

constexpr int kBadRequestStatuses[] = {400, 422};
constexpr int kImageRefusalStatuses[] = {400, 415, 422};
constexpr int kFallbackStatuses[] = {400, 403, 404, 422, 503};

// Looked for in the lower-cased body of the refusal, so the entries have to be lower case.
constexpr std::string_view kHintRefusalWords[] = {"reasoning_effort", "thinking",        "unknown",
                                                  "unrecognized",     "extra_forbidden", "additional properties",
                                                  "unsupported",      "unexpected"};
constexpr std::string_view kReasoningWords[] = {"reasoner", "thinking", "qwq"};

// Stands in when the body carries no max_tokens, so that a retry has a number to double.
constexpr uint64_t kAssumedBudget = 4096;
constexpr uint64_t kMaxRetryBudget = 32768;

// `floor` is the least budget for an answer. For a reasoning model the headroom is added to it,
// and the sum is raised to `reasoning_floor` if it is still below.
struct Budget {
  uint64_t floor;
  uint64_t reasoning_headroom;
  uint64_t reasoning_floor;
};

Budget budget_of(std::optional<TaskProfile> profile) {
  if (!profile) return {0, 6144, 8192};
  if (profile == TaskProfile::micro_json) return {2048, 6144, 8192};
  if (profile == TaskProfile::long_review || profile == TaskProfile::tikz_code) return {8192, 8192, 16384};
  return {4096, 6144, 8192};
}

/// 0 leaves the budget to the gateway.
uint64_t chat_max_tokens(const ChatOptions& options, bool reasoning) {
  // With no profile and max_tokens of 1000, a plain model gets 1000, while a reasoning model gets
  // 1000 + 6144 = 7144, raised to 8192. long_review without max_tokens gets 8192, or 16384 when
  // reasoning.
  const Budget budget = budget_of(options.task_profile);
  const uint64_t count = std::max<uint64_t>(options.max_tokens.value_or(0), budget.floor);
  if (!reasoning) return count;
  return std::clamp<uint64_t>(count + budget.reasoning_headroom, budget.reasoning_floor, UINT32_MAX);
}

// Compares whole pieces, so "some-r1" contains "r1" but "some-r10" does not. A plain substring
// search would take short names like "o1" for parts of longer ones.
bool name_has_piece(std::string_view model, std::initializer_list<std::string_view> wanted) {
  const std::string name = ascii_lower(model);
  return std::ranges::any_of(split_at_any(name, "-_/:."), [&](auto piece) { return is_one_of(piece, wanted); });
}

// The fast model is preferred. Nothing when both are blank or equal to the chosen one, since a
// repeat to the same model would be no fallback.
std::optional<std::string> fallback_chat_model(const LlmConfig& config, std::string_view chosen) {
  for (const std::string_view model : {trim(config.fast_model), trim(config.pro_model)}) {
    if (!model.empty() && model != chosen) return std::string(model);
  }
  return std::nullopt;
}

Json chat_body(const LlmConfig& config, const ChatOptions& options, Json messages) {
  const std::string model = choose_chat_model(config, options);
  const auto temperature = static_cast<float>(options.temperature.value_or(config.temperature));
  Json body = Json::object({{"model", model}, {"temperature", double{temperature}}, {"stream", false}});
  // Must come before the messages are moved into the body, as is_reasoning_model reads them. A
  // budget of 0 leaves the member out.
  if (const auto budget = chat_max_tokens(options, is_reasoning_model(model, messages))) body.set("max_tokens", budget);
  body.set("messages", std::move(messages));
  return body;
}

bool failed_with(const GatewayOutcome& outcome, const auto& statuses) {
  const auto* failure = std::get_if<HttpFailure>(&outcome);
  return failure && is_one_of(failure->status, statuses);
}

bool succeeded(const GatewayOutcome& outcome) { return std::holds_alternative<HttpResponse>(outcome); }

}  // namespace

// A custom model overrides the tier. micro_json stays on the fast model even when "pro" is asked
// for, and a blank setting falls through to the default.
std::string choose_chat_model(const LlmConfig& config, const ChatOptions& options) {
  if (auto custom = non_blank(options.custom_model)) return *custom;
  const bool pro = options.model_tier == "pro" && options.task_profile != TaskProfile::micro_json;
  return non_blank(pro ? config.pro_model : config.fast_model).value_or(std::string(kDefaultChatModel));
}

// Messages count as well: reasoning text in an earlier one marks the conversation as reasoning,
// whatever the model is called.
bool is_reasoning_model(std::string_view model, const Json& messages) {
  const auto has_reasoning = [](const Json& message) {
    return !is_blank(message["reasoning_content"].text()) || !is_blank(message["reasoning"].text());
  };
  return name_has_piece(model, {"r1", "o1", "o3", "o4"}) || contains_any(ascii_lower(model), kReasoningWords) ||
         std::ranges::any_of(messages.items(), has_reasoning);
}

// model_label_ is read from the stored body_, and fallback_model_ is compared with model_label_,
// so the members have to be declared in this order.
ChatCall::ChatCall(GatewayLink link, const LlmConfig& config, Json body)
    : link_(std::move(link)),
      url_(config.base_url + "/chat/completions"),
      body_(std::move(body)),
      model_label_(body_["model"].text()),
      fast_model_(trim(config.fast_model)),
      fallback_model_(fallback_chat_model(config, model_label_)) {}

ChatCall::ChatCall(GatewayLink link, const LlmConfig& config, const ChatOptions& options, Json messages)
    : ChatCall(std::move(link), config, chat_body(config, options, std::move(messages))) {
  profile_ = options.task_profile;
  apply_low_reasoning_hints();
}

// Recomputes has_hints_ from the profile, so it can be called again after a change of model. Names
// with an o1, o3 or o4 piece take reasoning_effort; others take enable_thinking.
void ChatCall::apply_low_reasoning_hints() {
  has_hints_ = profile_ == TaskProfile::micro_json;
  if (!has_hints_) return;
  if (name_has_piece(model_label_, {"o1", "o3", "o4"})) {
    body_.set("reasoning_effort", "low");
  } else {
    body_.set("enable_thinking", false);
  }
}

// Clears both, as either may be set, and resets the flag so that a later refusal does not cause
// another re-send for hints.
void ChatCall::strip_reasoning_hints() {
  body_.erase("reasoning_effort");
  body_.erase("enable_thinking");
  has_hints_ = false;
}

// Changes the body as well as answering: true means the hints are gone and the caller should post
// again. The status alone is not enough, since a 400 can have other causes; the body must also
// contain one of the words.
bool ChatCall::strip_hints_rejected_by(const GatewayOutcome& outcome) {
  const bool rejected = has_hints_ && failed_with(outcome, kBadRequestStatuses) &&
                        contains_any(ascii_lower(std::get<HttpFailure>(outcome).body), kHintRefusalWords);
  if (rejected) strip_reasoning_hints();
  return rejected;
}

// Each step judges the outcome left by the one before, so the order matters. Hints go first
// because losing them costs the least; then images, then the model. Hints can be stripped once at
// most, so there are no more than four posts.
GatewayOutcome ChatCall::send_chat_request() {
  GatewayOutcome outcome = post();
  if (strip_hints_rejected_by(outcome)) outcome = post();
  if (text_only_messages_ && failed_with(outcome, kImageRefusalStatuses)) resend_without_images(outcome);
  // A retry prepared by adjust_chat_for_retry does not switch to the fallback.
  if (fallback_model_ && !is_second_attempt_ && failed_with(outcome, kFallbackStatuses)) {
    resend_to_fallback(outcome, *fallback_model_);
  }
  return outcome;
}

// In these two the earlier refusal says more than a re-send that got no reply, so it stands.

void ChatCall::resend_without_images(GatewayOutcome& outcome) {
  // The text-only messages stay in the body, so a fallback that follows is sent without images
  // too.
  body_.set("messages", *text_only_messages_);
  auto resent = if_possible([this] { return post(); });
  if (resent && succeeded(*resent)) outcome = std::move(*resent);
}

void ChatCall::resend_to_fallback(GatewayOutcome& outcome, const std::string& fallback) {
  body_.set("model", fallback);
  // When this post throws, `outcome` and the label still describe the first model's refusal.
  if (!if_possible([&] { outcome = post(); })) return;
  // The fallback may reject hints that the first model accepted.
  if (strip_hints_rejected_by(outcome)) if_possible([&] { outcome = post(); });
  // After a failure the label shows both models, as "a -> b".
  model_label_ = succeeded(outcome) ? fallback : fmt::format("{} -> {}", model_label_, fallback);
}

// True when the request was changed and is worth sending again. The flag is set on the first call
// whatever the result, so a second call returns false.
bool ChatCall::adjust_chat_for_retry(bool reasoning_only) {
  if (std::exchange(is_second_attempt_, true)) return false;
  if (reasoning_only && !fast_model_.empty() && is_reasoning_model(model_label_) && !is_reasoning_model(fast_model_)) {
    model_label_ = fast_model_;
    body_.set("model", fast_model_);
    // The hints depend on the model's name, so they are removed and chosen afresh for the fast
    // model.
    strip_reasoning_hints();
    apply_low_reasoning_hints();
    return true;
  }
  // Doubles up to the cap: 4096 becomes 8192, and 20000 becomes 32768. At the cap a repeat would
  // change nothing, so there is none.
  const uint64_t budget = body_["max_tokens"].as_uint().value_or(kAssumedBudget);
  if (budget >= kMaxRetryBudget) return false;
  body_.set("max_tokens", std::min(2 * budget, kMaxRetryBudget));
  return true;
}

void ChatCall::check_upstream_error(const Json& reply) const {
  if (const auto error = extract_upstream_error(reply)) fail("API 返回错误 [模型: {}]: {}", model_label_, *error);
}

Json ChatCall::read_first_choice(HttpResponse& response, std::string_view when_not_json) const {
  const std::string text = read_body_with_idle_timeout(link_, response);
  const Json reply = attempt(when_not_json, [&] { return Json::parse(text); });
  // Comes before the check for choices, so that an error reported inside the reply is shown
  // instead of the vaguer note about missing choices.
  check_upstream_error(reply);
  if (reply["choices"].items().empty()) fail("API 响应缺少 choices [模型: {}]", model_label_);
  return reply["choices"].items().front();
}

std::string ChatCall::describe(const HttpFailure& failure, size_t max_chars) const {
  return fmt::format("[模型: {}] (HTTP {}): {}", model_label_, failure.status, first_chars(failure.body, max_chars));
}

}  // namespace orvanta::llm
