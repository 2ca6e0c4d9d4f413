/*
 * Checks llm_chat_stream, which returns at once and delivers its answer as events: chunks of text,
 * then one closing event. A test scripts the gateway, calls start(), perhaps cancels, and then
 * calls outcome(), which waits for the application to go idle and folds the events of one request
 * id into its text and its end. Most tests that cancel or shut down first wait with holds() until
 * the gateway has the request, so that the interruption falls at a known moment.
 */
#include "fixture.h"

namespace orvanta::llm {
namespace {

std::string text_event(std::string_view text) { return test::stream_event(Json::object({{"content", text}})); }

class Stream : public GatewayTest {
 protected:
  void start(const std::string& id, Args request = {{"messages", hello()}}) {
    request.emplace_back("request_id", id);
    app.call("llm_chat_stream", {{"request", Json::object(std::move(request))}});
  }
  void cancel(const std::string& id) { app.call("llm_cancel_stream", {{"requestId", id}}); }
  // Polls, because the gateway's count changes on other threads. holds(1) shows that a request has
  // arrived and is waiting, holds(0) that its connection was given up.
  bool holds(int count) {
    return eventually([&] { return gateway.held_replies() == count; });
  }

  struct Outcome {
    std::string chunks;
    Json end;
  };

  /// Once no thread is at work any more; the stream must have ended exactly once, and with that.
  Outcome outcome(const std::string& id) {
    EXPECT_TRUE(app.app().wait_until_idle(test::kPatience));
    Outcome outcome;
    for (const auto& [name, payload] : app.events().all()) {
      if (payload["request_id"] != id) continue;
      // Checked before the event is added, so a chunk after the end fails just as a second end
      // does. Any event for this id other than a chunk counts as the end.
      EXPECT_TRUE(outcome.end.is_null()) << name << " after the end of " << id;
      outcome.chunks += payload["content"].text();
      if (name != "llm-stream-chunk") outcome.end = payload;
    }
    return outcome;
  }

  Outcome run(const std::vector<GatewayReply>& replies) {
    // Every run uses the id "s", so events left from an earlier run would look like a stream that
    // goes on after its end.
    app.events().clear();
    gateway.script(replies);
    start("s");
    return outcome("s");
  }
};

TEST_F(Stream, PiecesAreJoinedAndUnreadableLinesSkipped) {
  const std::string event = text_event("汉字");
  // The character takes three bytes in UTF-8, so the cut falls inside it and the decoder has to
  // keep the first byte until the next piece comes.
  const size_t cut = event.find("汉") + 1;
  // Comments, broken JSON and events without choices are passed over, and both line endings are
  // accepted. The invalid byte 0xFF becomes U+FFFD instead of ending the stream. "data:" needs no
  // space after it, and text behind [DONE] is ignored. The delay keeps the pieces from arriving as
  // one.
  const Outcome result = run({{.pieces = {": comment\r\ndata: {broken\ndata: {\"choices\": []}\n", event.substr(0, cut),
                                          event.substr(cut), test::stream_event(Json::object(), "length"),
                                          "data: {\"choices\": [{\"delta\": {\"content\": \"\xFF\"}}]}\r\n",
                                          "data:[DONE]\n" + text_event("too late")},
                               .piece_delay_ms = 20}});
  EXPECT_EQ(result.chunks, "汉字\uFFFD");
  EXPECT_EQ(result.end, R"({"request_id": "s", "finish_reason": "length", "full_content": "汉字\uFFFD",
                            "full_reasoning": "", "truncated": true})"_json);
}

TEST_F(Stream, AnswersInOtherShapesAreUnderstood) {
  // This last line has no line break and carries a message instead of a delta; it must still be
  // read when the connection ends.
  EXPECT_EQ(run({{.pieces = {R"(data: {"choices": [{"message": {"content": "unterminated"}}]})"}}}).chunks,
            "unterminated");
  EXPECT_EQ(run({{.body = R"({"choices": [{"message": {"content": "whole"}}]})"}}).chunks, "whole");
  // An answer with reasoning alone is asked for again, and the reasoning of the abandoned attempt
  // is left out of the final event.
  const Outcome retried = run({{.reasoning = "only thoughts"}, {.text = "second attempt"}});
  EXPECT_EQ(retried.end["full_content"], "second attempt");
  EXPECT_EQ(retried.end["full_reasoning"], "");
}

TEST_F(Stream, EveryFaultEndsInOneErrorAfterTheTextSoFar) {
  shorten_timeout();
  const std::string text = text_event("a") + text_event("b");
  // The second column is the text that must survive the fault. An error object is recognised both
  // as a bare body spread over two lines and as an event in mid-stream. The endless reply does not
  // finish its line, so it is the limit on a single line that stops it.
  const std::tuple<GatewayReply, const char*, const char*> cases[] = {
      {{.fault = Fault::hang}, "", "网络请求失败: 请求超时（等待响应首字节超过 1 秒）"},
      {{.status = 429, .body = "slow down"}, "", "(HTTP 429): slow down"},
      {{.pieces = {"{\n\"error\": \"bare\"}"}}, "", "]: bare"},
      {{.pieces = {text + "data: {\"error\": {\"msg\": \"midway\"}}\n"}}, "ab", "]: midway"},
      {{.pieces = {text}, .fault = Fault::stall_before_end}, "ab", "流式传输空闲超时（超过 1 秒无数据）"},
      {{.pieces = {text}, .fault = Fault::break_before_end}, "ab", "流式传输中断: "},
      {{.pieces = {text}, .fault = Fault::endless}, "ab", "单行数据超出最大限制"},
  };
  for (const auto& [reply, chunks, message] : cases) {
    const Outcome result = run({reply});
    EXPECT_EQ(result.chunks, chunks);
    EXPECT_THAT(result.end["error"].text(), HasSubstr(message));
  }
}

TEST_F(Stream, RequiredImagesAreNeverDropped) {
  // Nothing is sent for a conversation without an image. The 415 for the second one ends the
  // stream where an optional image would allow a re-send without it. One request in the log proves
  // both.
  start("none", {{"messages", hello()}, {"require_images", true}});
  EXPECT_EQ(outcome("none").end["error"], "当前请求缺少必需的图像。");
  gateway.script({{.status = 415}});
  start("refused",
        {{"messages", R"([{"role": "user", "content": "", "images": ["a"]}])"_json}, {"require_images", true}});
  EXPECT_THAT(outcome("refused").end["error"].text(), HasSubstr("HTTP 415"));
  EXPECT_EQ(gateway.requests().size(), 1);
}

TEST_F(Stream, ACancelClosesTheSocketAlsoBeforeTheFirstByte) {
  // The hang is cancelled while no byte has come, the stall after the reply has begun. holds(0) is
  // checked before outcome(), so the cancel itself has to close the connection.
  for (const Fault fault : {Fault::hang, Fault::stall_before_end}) {
    const std::string id(enum_name(fault));
    gateway.script({{.fault = fault}});
    start(id);
    ASSERT_TRUE(holds(1));
    cancel(id);
    EXPECT_TRUE(holds(0));
    EXPECT_EQ(outcome(id).end["finish_reason"], "cancelled");
  }
  cancel("early");
  start("early");
  EXPECT_EQ(outcome("early").end["finish_reason"], "cancelled");
  // The two requests are those of the loop: the one cancelled in advance was not sent.
  EXPECT_EQ(gateway.requests().size(), 2);
}

TEST_F(Stream, AnEndingRequestLeavesANewerOneOfTheSameIdCancellable) {
  std::promise<void> newer_is_running;
  // Holds the older request open until the promise is set. A promise gives out its future only
  // once, so this handler may serve one request; the newer one is picked out by its text and
  // answered from the script instead.
  gateway.respond_with([&](const auto&) {
    newer_is_running.get_future().wait();
    return GatewayReply{.text = "older"};
  });
  start("same");
  ASSERT_TRUE(eventually([&] { return gateway.requests().size() == 1; }));
  gateway.script({{.when = "newer", .fault = Fault::hang}});
  start("same", {{"messages", R"([{"role": "user", "content": "newer"}])"_json}});
  EXPECT_TRUE(holds(1));
  newer_is_running.set_value();
  EXPECT_EQ(app.events().wait_for("llm-stream-done")["full_content"], "older");
  // The newer request is still hanging, so idleness is not expected and the result is ignored. The
  // pause gives the older request time to clean up; if that removed the entry of the newer one,
  // the cancel below would find nothing to stop.
  app.app().wait_until_idle(200ms);
  cancel("same");
  EXPECT_TRUE(holds(0));
}

TEST_F(Stream, FiftyAtOnceStayApartWhileCancelsRaceTheirEnds) {
  // Each stream uses its id as its model, and the answer repeats that name, so text that strays
  // into another stream is noticed.
  const auto answer = [](const std::string& id) { return fmt::format("{0} 的回答，{0} 的结尾", id); };
  gateway.respond_with([&](const test::GatewayRequest& request) {
    return GatewayReply{.text = answer(request.body["model"].text()), .piece_delay_ms = 5};
  });
  for (int i = 0; i < 50; ++i) start(std::to_string(i), {{"messages", hello()}, {"custom_model", std::to_string(i)}});
  for (int i = 0; i < 50; i += 5) cancel(std::to_string(i));
  ASSERT_TRUE(app.app().wait_until_idle(test::kPatience));
  // Cancelled streams also finish with a done event, hence 50. A cancel may come before, during or
  // after the answer, so the text is compared only for the 40 streams that were not cancelled.
  EXPECT_EQ(app.events().named("llm-stream-done").size(), 50);
  for (int i = 0; i < 50; ++i) {
    if (i % 5 != 0) {
      EXPECT_EQ(outcome(std::to_string(i)).chunks, answer(std::to_string(i)));
    }
  }
}

TEST_F(Stream, ShutdownStopsItWithoutAnEvent) {
  gateway.script({{.fault = Fault::hang}});
  start("s");
  ASSERT_TRUE(holds(1));
  app.core().shut_down();
  EXPECT_TRUE(holds(0));
  // The connection is closed as by a cancel, but no closing event is sent.
  EXPECT_TRUE(outcome("s").end.is_null());
}

}  // namespace
}  // namespace orvanta::llm
