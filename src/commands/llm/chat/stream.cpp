/*
 * Streams a chat on a spawned task and reports it through events. The task builds a ChatCall, and
 * each attempt gets its own AnswerRelay, which EventStreamReader fills line by line and which
 * emits the text as chunks. A reply that arrives as whole JSON goes into the same relay in one
 * step. The closing event is sent only by the side that wins the outcome, the task or a cancel, so
 * each path must claim it before emitting.
 */
#include "commands/llm/chat/stream.h"

#include "base/line_splitter.h"
#include "base/text.h"
#include "commands/llm/chat/server_events.h"

namespace orvanta::llm {
namespace {

constexpr size_t kMaxPreviewBytes = 16 * 1024;
// Either limit is enough to send a chunk: 48 bytes waiting, or 24 ms since the last one.
constexpr size_t kChunkBytes = 48;
constexpr Duration kChunkInterval = 24ms;

void emit_stream_done(App& app, const std::string& request_id, const ChatAnswer& answer) {
  app.emit("llm-stream-done", Json::record({{"request_id", request_id},
                                            {"finish_reason", answer.finish_reason},
                                            {"full_content", answer.content},
                                            {"full_reasoning", answer.reasoning},
                                            {"truncated", answer.is_truncated()}}));
}

// Carries empty content and reasoning, whatever has been streamed before.
void announce_cancel(App& app, const std::string& request_id) {
  emit_stream_done(app, request_id, {.finish_reason = "cancelled"});
}

/// Gathers one attempt's answer, and passes it on in chunks that are neither tiny nor late.
class AnswerRelay {
 public:
  // Keeps references to the app and the id, so both must outlive the relay.
  AnswerRelay(App& app, const std::string& request_id, std::stop_token stop)
      : app_(app), request_id_(request_id), stop_(std::move(stop)) {}

  const ChatAnswer& answer() const { return answer_; }

  // The last finish reason given wins; a later delta without one does not erase it.
  void append(const ChatAnswer& delta) {
    answer_.content += delta.content;
    answer_.reasoning += delta.reasoning;
    if (delta.finish_reason) answer_.finish_reason = delta.finish_reason;
  }

  void flush_if_due() {
    // The first text goes out at once, as there is no earlier chunk to wait for. After that, 10
    // bytes arriving 5 ms after a chunk are held, and 10 bytes arriving 30 ms after it are sent.
    // No timer runs here, so held text waits for the next event or the final flush.
    if (pending_bytes() >= kChunkBytes || !last_chunk_ || elapsed_since(*last_chunk_) >= kChunkInterval) flush();
  }

  void flush() {
    // Once a stop is requested no further chunk may follow the "done" of a cancel.
    if (pending_bytes() == 0 || stop_.stop_requested()) return;
    app_.emit("llm-stream-chunk", Json::record({{"request_id", request_id_},
                                                {"content", answer_.content.substr(content_sent_)},
                                                {"reasoning", answer_.reasoning.substr(reasoning_sent_)}}));
    // The answer is kept whole and only these offsets move, so it can be handed out in full at the
    // end.
    content_sent_ = answer_.content.size();
    reasoning_sent_ = answer_.reasoning.size();
    last_chunk_ = Clock::now();
  }

 private:
  // The text only grows and the offsets never pass its end, so the subtractions cannot wrap.
  size_t pending_bytes() const {
    return answer_.content.size() - content_sent_ + answer_.reasoning.size() - reasoning_sent_;
  }

  App& app_;
  const std::string& request_id_;
  std::stop_token stop_;
  ChatAnswer answer_;
  size_t content_sent_ = 0;
  size_t reasoning_sent_ = 0;
  std::optional<Clock::time_point> last_chunk_;
};

/// Reads server-sent events into a relay. Lines that make no sense are skipped.
class EventStreamReader {
 public:
  EventStreamReader(const ChatCall& call, AnswerRelay& relay) : call_(call), relay_(relay) {}

  // Returns at the end marker, or when the stream ends without one. Pieces need not match lines: a
  // line split over two pieces is put together by the splitter before it is parsed.
  void read(HttpResponse& response) {
    while (const auto piece = next_piece(response)) {
      // Kept only until the first choice is seen. The preview never exceeds its limit, so the
      // difference cannot wrap: with 16,000 bytes held, at most 384 more are taken.
      if (!data_seen_) preview_ += piece->substr(0, kMaxPreviewBytes - preview_.size());
      lines_.append(*piece);
      while (const auto line = lines_.next_line()) {
        if (is_sse_end_marker(*line)) return;
        take_line(*line);
      }
      // Measured after the complete lines are taken out, so it limits one unfinished line and not
      // the whole answer.
      if (lines_.pending_bytes() > kMaxEventLineBytes) fail("流式传输中断: 单行数据超出最大限制 (16 MB)");
    }
    // The last line may come without a line break.
    take_line(lines_.take_rest());
    // Some gateways answer with a bare JSON error under an event stream's content type.
    if (!data_seen_) call_.check_upstream_error(Json::try_parse(preview_).value_or(Json()));
  }

 private:
  std::optional<std::string_view> next_piece(HttpResponse& response) const try {
    return response.next_chunk();
  } catch (const HttpError& error) {
    if (error.kind() != HttpError::Kind::idle_timeout) fail("流式传输中断: {}", error.what());
    fail("流式传输空闲超时（超过 {} 秒无数据）", call_.link().timeout_seconds());
  }

  // Comments, blank lines and unreadable data become a null event, which has no choices and is
  // passed over. The error check comes first, because an event that carries an error may have no
  // choices either.
  void take_line(std::string_view line) {
    const Json event = parse_sse_data_line(line).value_or(Json());
    call_.check_upstream_error(event);
    const Json::Array& choices = event["choices"].items();
    if (choices.empty()) return;
    data_seen_ = true;
    // In a stream "delta" is the usual member, hence the reverse of the default order.
    relay_.append(read_answer(choices[0], choice_message(choices[0], "delta", "message")));
    relay_.flush_if_due();
  }

  const ChatCall& call_;
  AnswerRelay& relay_;
  LineSplitter lines_;
  std::string preview_;
  bool data_seen_ = false;
};

bool is_whole_json(const HttpResponse& response) {
  const std::string type = ascii_lower(response.header("Content-Type").value_or(""));
  return contains(type, "application/json") && !contains(type, "text/event-stream");
}

// On failure the text still held back is flushed before the error travels on, so the page gets it
// ahead of the error event.
void run_attempt(ChatCall& call, AnswerRelay& relay) try {
  GatewayOutcome outcome = attempt("网络请求失败: ", [&] { return call.send_chat_request(); });
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) fail("API 返回错误 {}", call.describe(*failure));
  auto& response = std::get<HttpResponse>(outcome);
  if (!is_whole_json(response)) return EventStreamReader(call, relay).read(response);
  const Json choice = call.read_first_choice(response, "解析流响应 JSON 失败: ");
  relay.append(read_answer(choice, choice_message(choice)));
} catch (const Error&) {
  relay.flush();
  throw;
}

ChatAnswer run_chat_stream(App& app, const GatewayLink& link, const LlmConfig& config, const LlmChatRequest& request) {
  const bool with_images = has_images(request.messages);
  if (request.require_images && !with_images) fail("当前请求缺少必需的图像。");
  ChatCall call(link, config, request, build_chat_messages(request.messages, Images::include));
  call.body().set("stream", true);
  // When the images are required there is no text-only version, so a refusal of them ends as a
  // failure.
  if (with_images && !request.require_images) {
    call.allow_text_only(build_chat_messages(request.messages, Images::leave_out));
  }
  while (true) {
    // A new relay for each attempt keeps the first attempt's reasoning out of the final answer,
    // although chunks of it may already have been sent.
    AnswerRelay relay(app, request.request_id, link.stop);
    run_attempt(call, relay);
    // An answer with visible text is not retried even if it was cut short, since its text may
    // already be on the page. It is reported as truncated instead.
    if (relay.answer().is_reasoning_only() && call.adjust_chat_for_retry(true)) continue;
    relay.flush();
    return relay.answer();
  }
}

}  // namespace

void llm_chat_stream(App& app, LlmStreamState& state, LlmChatRequest request) {
  if (state.take_cancel_mark(request.request_id)) return announce_cancel(app, request.request_id);
  // This runs before the task is spawned, so unusable settings fail the command itself and produce
  // no event.
  LlmConfig config = load_usable_llm_config("尚未配置 API Key，请先前往左下角「云端 API 设置」填入 URL 与 Key。");
  const auto registration = state.register_running_request(request.request_id, OnCancel::emit_done);
  if (!registration) return announce_cancel(app, request.request_id);
  // The task outlives this call, so it owns the settings, the request and its share of the
  // registration.
  app.spawn([&app, registration, config = std::move(config), request = std::move(request)] {
    try {
      const ChatAnswer answer = run_chat_stream(app, registration->link(config.api_key), config, request);
      if (registration->claim_outcome()) emit_stream_done(app, request.request_id, answer);
    } catch (const std::exception& error) {
      // After a cancel the error is dropped, because the "done" already closes the stream.
      if (!registration->claim_outcome()) return;
      app.emit("llm-stream-error", Json::record({{"request_id", request.request_id}, {"error", error.what()}}));
    }
  });
}

void llm_cancel_stream(App& app, LlmStreamState& state, const std::string& request_id) {
  if (state.cancel(request_id)) announce_cancel(app, request_id);
}

}  // namespace orvanta::llm
