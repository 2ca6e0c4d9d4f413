/*
 * Calls llm_chat_complete and llm_tool_turn through the application and checks both the requests
 * that reached a scripted gateway and the answer or error text that came back. A test queues
 * replies, makes the call, then reads the gateway's request log through sent() or requests(). That
 * log keeps growing within a test, so positions in it count from the test's first call, not from
 * the latest script. Tests with replies that hang shorten the timeout first, so that the wait is
 * one second.
 */
#include "fixture.h"

namespace orvanta::llm {
namespace {

class Chat : public GatewayTest {
 protected:
  // Runs before every test, so "quick" in an expectation means the fast model and "deep-r1" the
  // pro model.
  Chat() { save({{"fast_model", "quick"}, {"pro_model", "deep-r1"}}); }

  // Takes its own copy of the arguments, so the case tables that pass through complete() and
  // failure() stay unchanged.
  static Args with_messages(Args args) {
    args.emplace_back("messages", hello());
    return args;
  }
  Json complete(Args args = {}) { return app.call("llm_chat_complete", with_messages(std::move(args))); }
  std::string failure(Args args = {}) { return app.error("llm_chat_complete", with_messages(std::move(args))); }
  Json tool_turn() { return app.call("llm_tool_turn", {{"messages", hello()}, {"tools", Json::array()}}); }
};

TEST_F(Chat, TheRequestFollowsTierAndProfile) {
  // The tier is matched by exact case, so "Pro" gets the fast model, and a blank custom model
  // counts as none. The micro_json profile outranks the pro tier and picks "quick" with 2048
  // tokens. A custom model outranks both: " o3-mini " is trimmed, gets reasoning_effort in place
  // of enable_thinking, and 8192 tokens. An explicit maxTokens replaces the profile's number and
  // is passed on even at the top of the 32-bit range.
  const std::pair<Args, const char*> cases[] = {
      {{{"modelTier", "Pro"}, {"customModel", " "}}, R"({"model": "quick"})"},
      {{{"modelTier", "pro"}}, R"({"model": "deep-r1", "max_tokens": 8192})"},
      {{{"modelTier", "pro"}, {"taskProfile", "long_review"}}, R"({"model": "deep-r1", "max_tokens": 16384})"},
      {{{"modelTier", "pro"}, {"maxTokens", UINT32_MAX}}, R"({"model": "deep-r1", "max_tokens": 4294967295})"},
      {{{"modelTier", "pro"}, {"taskProfile", "micro_json"}},
       R"({"model": "quick", "max_tokens": 2048, "enable_thinking": false})"},
      {{{"customModel", " o3-mini "}, {"taskProfile", "micro_json"}},
       R"({"model": "o3-mini", "max_tokens": 8192, "reasoning_effort": "low"})"},
      {{{"customModel", "gpt-4o"}, {"taskProfile", "synthesis"}, {"maxTokens", 10000}},
       R"({"model": "gpt-4o", "max_tokens": 10000})"},
  };
  for (const auto& [args, shape] : cases) {
    complete(args);
    // The table holds just the members that vary. The whole body is compared, so a member that
    // should have been left out also fails the case.
    Json expected = Json::parse(shape);
    expected.set("messages", hello());
    expected.set("stream", false);
    // This is 0.3 rounded to a 32-bit float and widened to a double again, which is a different
    // double from 0.3.
    expected.set("temperature", 0.30000001192092896);
    EXPECT_EQ(gateway.requests().back().body, expected);
  }
}

// One call makes four requests. The 422 that names enable_thinking leads to a request without that
// hint, the 400 to one without images, and the failure of that re-send does not end the call but
// is followed by a request to the pro model.
TEST_F(Chat, TheLadderDropsHintsThenImagesThenTheModel) {
  gateway.script({{.status = 422, .body = "enable_thinking is not permitted"},
                  {.status = 400, .body = "no vision"},
                  {.status = 500, .body = "discarded"},
                  {.text = "answered"}});
  const Json messages = R"([{"role": "user", "content": "see", "images": [" ", "a", "b", "c", "d", "e"]}])"_json;
  EXPECT_EQ(app.call("llm_chat_complete", {{"messages", messages}, {"taskProfile", "micro_json"}})["content"],
            "answered");
  // A member that a request did not carry shows up as null, so the hint was sent once and then
  // left out for good.
  EXPECT_EQ(sent("enable_thinking"), "[false, null, null, null]"_json);
  EXPECT_EQ(sent("model"), R"(["quick", "quick", "quick", "deep-r1"])"_json);
  const Json conversations = sent("messages");
  // The second request still has its images: one text part plus four image parts. Of the six
  // images given the blank one is skipped, "a" comes first, and one of the remaining five is over
  // the limit.
  EXPECT_EQ(conversations[1][0]["content"].items().size(), 5);
  EXPECT_EQ(conversations[1][0]["content"][1], R"({"type": "image_url", "image_url": {"url": "a"}})"_json);
  // Without images the content is a plain string again, not a list holding one text part.
  EXPECT_EQ(conversations[2][0]["content"], "see");
  EXPECT_EQ(conversations[3][0]["content"], "see");
}

TEST_F(Chat, AFailureNamesTheModelsThatWereTried) {
  shorten_timeout();
  const GatewayReply missing{.status = 404, .body = "no such model"};
  // A lone 500 ends the call with one model named, while a 404 moves on to deep-r1. If that second
  // model answers with an HTTP error, both names are given; if it times out, the first 404 is
  // reported instead. An error object inside a successful reply counts as a failure too: its
  // message is trimmed, a numeric code goes in brackets, and a message that is not a string gives
  // way to the type, even when msg is present.
  const std::pair<std::vector<GatewayReply>, const char*> cases[] = {
      {{{.status = 500, .body = "oops"}}, "API 错误 [模型: quick] (HTTP 500): oops"},
      {{missing, {.status = 503, .body = "busy"}}, "API 错误 [模型: quick -> deep-r1] (HTTP 503): busy"},
      {{missing, {.fault = Fault::hang}}, "API 错误 [模型: quick] (HTTP 404): no such model"},
      {{missing, {.body = R"({"choices": []})"}}, "API 响应缺少 choices [模型: deep-r1]"},
      {{{.body = R"({"error": {"message": " m ", "code": 7, "type": "t"}})"}}, "API 返回错误 [模型: quick]: [7] m"},
      {{{.body = R"({"error": {"message": 1, "msg": "m", "type": "t"}})"}},
       "API 返回错误 [模型: quick]: API error (t)"},
      {{{.body = R"({"error": true})"}}, "API 返回错误 [模型: quick]: 上游返回未知错误"},
      {{{.body = "<html>"}}, "解析响应 JSON 失败: "},
  };
  for (const auto& [replies, message] : cases) {
    gateway.script(replies);
    EXPECT_THAT(failure(), StartsWith(message));
  }
}

TEST_F(Chat, AMisbehavingGatewayGivesAnErrorAndHoldsNoThread) {
  shorten_timeout();
  // The two timeouts are told apart by whether anything arrived: a hang sends nothing, while a
  // stall comes after the "{" of the body. An endless body is stopped by its size, since data that
  // keeps coming would not trip the idle timeout.
  const std::pair<Fault, const char*> cases[] = {
      {Fault::hang, "请求超时（等待响应首字节超过 1 秒）"},
      {Fault::stall_before_end, "响应读取空闲超时（超过 1 秒无数据）"},
      {Fault::break_before_end, "读取响应失败: "},
      {Fault::endless, "响应体超出最大限制 (16 MB)"},
  };
  for (const auto& [fault, message] : cases) {
    gateway.script({{.body = "{", .fault = fault}});
    EXPECT_THAT(failure(), StartsWith(message));
  }
  // An error alone would not show that the work behind it has stopped. The application must also
  // run out of work, and the gateway must have no reply left waiting on an open connection.
  EXPECT_TRUE(app.app().wait_until_idle(test::kPatience));
  EXPECT_TRUE(eventually([&] { return gateway.held_replies() == 0; }));
}

// Three calls make five requests. The first is cut short, is sent again with 8192 tokens, and
// returns the second answer as truncated although it was cut short too. The second yields only
// reasoning on deep-r1 and is sent again to quick. The third already asked for 32768 tokens, so
// its cut-short answer is returned without another attempt.
TEST_F(Chat, AnAnswerCutShortGetsExactlyOneMoreAttempt) {
  gateway.script({{.text = "a", .finish_reason = "length"}, {.text = "ab", .finish_reason = "length"}});
  EXPECT_EQ(complete(),
            R"({"content": "ab", "reasoning_content": null, "finish_reason": "length", "truncated": true})"_json);
  gateway.script({{.reasoning = "hmm"}, {.text = "plain"}});
  EXPECT_EQ(complete({{"modelTier", "pro"}})["content"], "plain");
  gateway.script({{.text = "at the cap", .finish_reason = "length"}});
  EXPECT_EQ(complete({{"maxTokens", 32768}})["content"], "at the cap");
  EXPECT_EQ(sent("max_tokens"), "[null, 8192, 8192, 8192, 32768]"_json);
  EXPECT_EQ(sent("model"), R"(["quick", "quick", "deep-r1", "quick", "quick"])"_json);
}

TEST_F(Chat, AToolTurnReturnsTheCallsAndTheMessageToAppend) {
  gateway.script({{.body = R"({"choices": [{"finish_reason": "length", "message": {"reasoning": "why", "tool_calls": [
      {"function": {"name": " find ", "arguments": {"q": 1}}}, {"function": {}}, {"function": {"name": "list"}}]}}]})"}});
  const Json turn = tool_turn();
  // Missing ids are made from the position in the reply. The nameless second call is dropped but
  // still counted, so the third becomes call_3. Arguments given as an object are turned into a
  // JSON string, and absent ones become "{}".
  EXPECT_EQ(turn["tool_calls"], R"([{"id": "call_1", "name": "find", "arguments": "{\"q\":1}"},
                                    {"id": "call_3", "name": "list", "arguments": "{}"}])"_json);
  // The reply's finish_reason is "length", yet a turn that brought usable calls is not reported as
  // truncated.
  EXPECT_EQ(turn["truncated"], false);

  app.call("llm_tool_turn", {{"messages", Json::array({turn["assistant_message"]})}, {"tools", Json::array()}});
  // Index 1 is the request just made. Its second call is "list", so the nameless call was left out
  // of the assistant message as well as out of tool_calls.
  EXPECT_EQ(sent("messages")[1][0]["tool_calls"][1]["function"]["name"], "list");
  EXPECT_EQ(sent("max_tokens"), "[4096, 10240]"_json);
  EXPECT_EQ(sent("tool_choice")[0], "auto");

  // A gateway without tool support gives an ordinary result with a flag, so the caller can go on
  // without tools instead of handling an error.
  gateway.script({{.status = 501, .body = "Tools are not supported"}});
  EXPECT_EQ(tool_turn()["tools_unsupported"], true);
}

TEST_F(Chat, ACancelEndsTheRequestWheneverItComes) {
  // A cancel that comes before its request is remembered by id and stops the request before
  // anything is sent. It is used up by that, or the later request with the same id could not reach
  // the gateway.
  app.call("llm_cancel_stream", {{"requestId", "r"}});
  EXPECT_EQ(failure({{"requestId", "r"}}), "请求已被用户取消");
  EXPECT_TRUE(gateway.requests().empty());

  // During a re-send, whose own failure would be passed over.
  gateway.script({{.status = 404}, {.fault = Fault::hang}});
  auto pending = app.start("llm_chat_complete", with_messages({{"requestId", "r"}}));
  // The 404 is already answered by the time a reply is held, so the cancel is certain to land in
  // the re-send. If it were treated as the re-send's own failure, the call would report the 404.
  ASSERT_TRUE(eventually([&] { return gateway.held_replies() == 1; }));
  app.call("llm_cancel_stream", {{"requestId", "r"}});
  EXPECT_EQ(test::error_of([&] { pending.get(); }), "请求已被用户取消");
  EXPECT_TRUE(app.events().all().empty());
}

TEST_F(Chat, OnlyALocalGatewayWorksWithoutAnAccountOrHttps) {
  complete();
  EXPECT_EQ(gateway.requests().at(0).authorization, "");
  // The address is checked before the key, so only the well-formed https address gets as far as
  // the complaint about the key. The last case also shows that a trailing slash is removed before
  // the address is quoted.
  const std::pair<const char*, const char*> cases[] = {
      {"https://gateway.example/v1", "尚未配置 API Key"},
      {"http://127.0.0.2/v1", "远程 API 地址必须使用 https://"},
      {"https://me@gateway.example", "API 地址不允许包含用户名或密码"},
      {"ftp://gateway.example", "API 地址必须以 https:// 开头"},
      {"not a url/", "API 地址格式无效: not a url"},
  };
  for (const auto& [url, message] : cases) {
    const test::ScopedEnv address("NERITH_GATEWAY_URL", url);
    EXPECT_THAT(failure(), StartsWith(message));
  }
}

}  // namespace
}  // namespace orvanta::llm
