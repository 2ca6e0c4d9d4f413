/*
 * Runs chats whose answer comes back as the command's return value. Both commands pack their
 * arguments into ChatOptions and hand a lambda to run_cancellable, which registers the request,
 * builds the link and decides whether the result or a cancellation wins. Inside it a ChatCall
 * carries the body through a loop: send, read the first choice, and go round again when
 * adjust_chat_for_retry has changed the body. Changes made by one pass are therefore still in
 * force in the next.
 */
#include "commands/llm/chat/completion.h"

#include "base/crypto.h"
#include "base/text.h"

namespace orvanta::llm {
namespace {

// Used only when the caller gives no temperature.
constexpr double kToolTurnTemperature = 0.2;
constexpr int kToolRefusalStatuses[] = {400, 422, 501};
// Compared with a lower-cased body, so these must stay in lower case.
constexpr std::string_view kToolWords[] = {"tool", "function"};

[[noreturn]] void fail_as_cancelled() { fail("请求已被用户取消"); }

/// Runs `chat` under the request's id, so that `llm_cancel_stream` can end it.
auto run_cancellable(LlmStreamState& state, const std::optional<std::string>& given_id, std::string_view id_prefix,
                     const auto& chat) {
  // A blank id counts as none and gets a fresh one, for example "tool_" followed by a UUID.
  const std::string id = non_blank(given_id) ? *given_id : fmt::format("{}{}", id_prefix, uuid_v4());
  // A cancel can come in before the request is registered. Taking the mark ahead of the settings
  // means that such a request ends as cancelled even if the settings would not load.
  if (state.take_cancel_mark(id)) fail_as_cancelled();
  const LlmConfig config = load_usable_llm_config();
  // The caller learns of a cancel from the error thrown here, so no "done" event is wanted.
  const auto registration = state.register_running_request(id, OnCancel::stay_silent);
  if (!registration) fail_as_cancelled();
  try {
    auto result = chat(registration->link(config.api_key), config);
    // Whoever claims the outcome first settles the request. When the claim fails, the finished
    // answer is dropped and control falls through to the cancellation error.
    if (registration->claim_outcome()) return result;
  } catch (const Error&) {
    // An error that surfaces after a cancel is most likely its consequence, so it gives way to the
    // cancellation message. Exceptions of other types pass through unchanged.
    if (registration->claim_outcome()) throw;
  }
  fail_as_cancelled();
}

// Loops until the answer is complete or adjust_chat_for_retry returns false. In the second case
// the cut-off answer is still returned, marked as truncated, rather than thrown away.
PlainChatAnswer run_plain_completion(ChatCall& call) {
  while (true) {
    GatewayOutcome outcome = call.send_chat_request();
    if (const auto* failure = std::get_if<HttpFailure>(&outcome)) fail("API 错误 {}", call.describe(*failure));
    const Json choice = call.read_first_choice(std::get<HttpResponse>(outcome), "解析响应 JSON 失败: ");
    const ChatAnswer answer = read_answer(choice, choice_message(choice));
    if (answer.is_truncated() && call.adjust_chat_for_retry(answer.is_reasoning_only())) continue;
    return {.content = answer.content,
            .reasoning_content = answer.reasoning.empty() ? std::nullopt : std::optional(answer.reasoning),
            .finish_reason = answer.finish_reason,
            .truncated = answer.is_truncated()};
  }
}

// Numbers the calls from 1 and counts the nameless ones it drops. If the first of two has no name
// and the second no id, the result is a single call with the id "call_2".
std::vector<ToolCall> read_tool_calls(const Json& message) {
  std::vector<ToolCall> calls;
  size_t number = 0;
  for (const Json& element : message["tool_calls"].items()) {
    ++number;
    // Arguments given as a string are kept as they are, an object such as {"a":1} is turned into
    // its JSON text, and a missing member becomes "{}".
    const Json* arguments = element["function"].find("arguments");
    ToolCall call{.id = element["id"].as_string().value_or(fmt::format("call_{}", number)),
                  .name = trimmed(element["function"]["name"].text()),
                  .arguments = arguments ? arguments->as_string().value_or(arguments->dump()) : "{}"};
    if (!call.name.empty()) calls.push_back(std::move(call));
  }
  return calls;
}

// Built from the calls as read, not from the raw reply, so the ids in the history match those in
// ToolTurnResult::tool_calls, made-up ones included.
Json assistant_message(const ChatAnswer& answer, const std::vector<ToolCall>& calls) {
  Json message = Json::object({{"role", "assistant"}, {"content", answer.content}});
  for (const ToolCall& call : calls) {
    const Json function = Json::object({{"name", call.name}, {"arguments", call.arguments}});
    message.slot("tool_calls").push_back(Json::object({{"id", call.id}, {"type", "function"}, {"function", function}}));
  }
  if (!answer.reasoning.empty()) message.set("reasoning_content", answer.reasoning);
  return message;
}

// The status alone is too broad: a 400 may be about something else entirely. A 400 whose body
// mentions "Tools" counts, a 400 about the message length does not, and neither does a 500 that
// mentions tools.
bool refuses_tools(const HttpFailure& failure) {
  return is_one_of(failure.status, kToolRefusalStatuses) && contains_any(ascii_lower(failure.body), kToolWords);
}

ToolTurnResult run_tool_turn(ChatCall& call) {
  while (true) {
    GatewayOutcome outcome = attempt("工具调用请求失败: ", [&] { return call.send_chat_request(); });
    if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
      if (!refuses_tools(*failure)) fail("API 错误 {}", call.describe(*failure));
      // A refusal of tools is a result and not an error, so the caller can go on without them. The
      // content stays empty and the assistant message null.
      return {.tools_unsupported = true, .used_model = call.model_label()};
    }
    const Json choice = call.read_first_choice(std::get<HttpResponse>(outcome), "解析工具响应 JSON 失败: ");
    const ChatAnswer answer = read_answer(choice, choice["message"]);
    const auto calls = read_tool_calls(choice["message"]);
    // A reply that calls tools often has reasoning but blank content, which is_truncated() would
    // take for a cut-off answer. Having at least one call therefore rules out both the retry and
    // the flag.
    const bool truncated = calls.empty() && answer.is_truncated();
    if (truncated && call.adjust_chat_for_retry(answer.is_reasoning_only())) continue;
    return {.content = answer.content,
            .reasoning = answer.reasoning,
            .tool_calls = calls,
            .assistant_message = assistant_message(answer, calls),
            .used_model = call.model_label(),
            .finish_reason = answer.finish_reason,
            .truncated = truncated};
  }
}

}  // namespace

PlainChatAnswer llm_chat_complete(LlmStreamState& state, const std::vector<LlmMessage>& messages,
                                  std::optional<std::string> model_tier, std::optional<std::string> custom_model,
                                  std::optional<double> temperature, std::optional<uint32_t> max_tokens,
                                  std::optional<TaskProfile> task_profile,
                                  const std::optional<std::string>& request_id) {
  const ChatOptions options{std::move(model_tier), std::move(custom_model), temperature, max_tokens, task_profile};
  return run_cancellable(state, request_id, "complete_", [&](const GatewayLink& link, const LlmConfig& config) {
    ChatCall call(link, config, options, build_chat_messages(messages, Images::include));
    // Without this, a gateway that refuses images has nothing to be sent instead. It is skipped
    // when no message has a usable image, since both versions would be the same.
    if (has_images(messages)) call.allow_text_only(build_chat_messages(messages, Images::leave_out));
    return run_plain_completion(call);
  });
}

ToolTurnResult llm_tool_turn(LlmStreamState& state, Json::Array messages, Json::Array tools,
                             std::optional<std::string> model_tier, std::optional<std::string> custom_model,
                             std::optional<double> temperature, std::optional<uint32_t> max_tokens,
                             std::optional<TaskProfile> task_profile, const std::optional<std::string>& request_id) {
  // Only the temperature and the profile get defaults of their own here; an absent model or budget
  // is passed on as absent.
  const ChatOptions options{std::move(model_tier), std::move(custom_model), temperature.value_or(kToolTurnTemperature),
                            max_tokens, task_profile.value_or(TaskProfile::tool_loop)};
  return run_cancellable(state, request_id, "tool_", [&](const GatewayLink& link, const LlmConfig& config) {
    ChatCall call(link, config, options, std::move(messages));
    // Set once on the body, the tools go along with each re-send and second attempt.
    call.body().set("tools", std::move(tools));
    call.body().set("tool_choice", "auto");
    return run_tool_turn(call);
  });
}

}  // namespace orvanta::llm
