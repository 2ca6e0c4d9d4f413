#include <curl/curl.h>

#include "support/report.h"
#include "support/stand_in_gateway.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

/// Streams `count` chats at once, and returns when the event sink has seen each end with the whole answer.
void stream_chats(test::TestApp& app, int count, size_t answer_bytes) {
  // Events of an earlier round would otherwise be counted as answers of this one.
  app.events().clear();
  for (int i = 0; i < count; ++i) {
    const Json request = Json::object({{"request_id", std::to_string(i)}, {"messages", Json::array()}});
    app.call("llm_chat_stream", {{"request", request}});
  }
  app.app().wait_until_idle(test::kPatience);
  const auto is_whole = [&](const Json& done) { return done["full_content"].text().size() == answer_bytes; };
  if (std::ranges::count_if(app.events().named("llm-stream-done"), is_whole) != count) fail("a stream lost text");
}

void read_with_curl(const std::string& url) {
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  // libcurl ends the transfer with an error unless the callback returns the number of bytes it was
  // handed. The element size is always 1, so the third argument is that number.
  const curl_write_callback discard = [](char*, size_t, size_t size, void*) { return size; };
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
  if (curl_easy_perform(curl.get()) != CURLE_OK) fail("the bare read failed");
}

void streams(const std::string& name, int count, size_t pieces) {
  test::StandInGateway gateway;
  test::TestApp app;
  // Two characters of three bytes each in UTF-8, so 20,000 pieces must add up to an answer of
  // 120,000 bytes.
  const std::string word = "汉字";
  gateway.script(
      {{.repeat = true, .pieces = std::vector(pieces, test::stream_event(Json::object({{"content", word}})))}});
  const auto bare = [&] {
    // The threads are joined when the vector goes out of scope, so the measured time lasts until
    // the slowest read is done.
    std::vector<std::jthread> readers;
    for (int i = 0; i < count; ++i) readers.emplace_back(read_with_curl, gateway.url() + "/chat/completions");
  };
  report({.name = name,
          .ours = median_millis(9, [&] { stream_chats(app, count, pieces * word.size()); }),
          .comparison = "bare libcurl",
          .theirs = median_millis(9, bare),
          .target = 2});
}

}  // namespace

void run_benchmarks() {
  streams("llm_chat_stream, 20,000 pieces", 1, 20'000);
  // 50 times 400 is again 20,000 pieces, so the two benchmarks differ in how many streams share
  // them.
  streams("llm_chat_stream, 50 at once of 400 pieces", 50, 400);
}

}  // namespace orvanta::bench
