/*
 * Drives `HttpClient` against local servers and checks both what the caller gets and which
 * requests arrived. A test registers a handler for each host it needs, sends through the fixture's
 * one client, and then reads the recorded requests. Failures are compared by `HttpError::Kind`,
 * which tells a refused header from a failed connection or an expired limit. The guard against
 * private addresses is tested through the client first, and then on the address check alone.
 */
#include "platform/http.h"

#include <gmock/gmock.h>

#include <future>

#include "support/checks.h"
#include "support/stand_in_internet.h"

namespace orvanta::test {
namespace {

using Kind = HttpError::Kind;
using httplib::Request;
using httplib::Response;

class Http : public testing::Test {
 protected:
  // The limit of 1000 bytes is what an endless body runs into, so the `too_large` case depends on
  // it.
  std::string fetch(HttpRequest request) { return client.send(std::move(request)).read_body(1000); }

  // Gives the kind of the `HttpError`, or nothing if the whole fetch succeeds. The body is read
  // too, so failures after the headers count; an exception of another type passes through.
  std::optional<Kind> failure(HttpRequest request) {
    try {
      fetch(std::move(request));
      return std::nullopt;
    } catch (const HttpError& error) {
      return error.kind();
    }
  }

  void redirect(const std::string& host, const std::string& target, int status = 302) {
    // The handler runs after this function has returned, so it captures the target and status by
    // value.
    internet.serve(host, [=](const Request&, Response& response) { response.set_redirect(target, status); });
  }

  // Declared before the client, so it is destroyed after it.
  StandInInternet internet;
  HttpClient client;
};

TEST_F(Http, PostsThroughTheProxyAndReusesTheConnection) {
  internet.serve("a.example", [](const Request& request, Response& response) {
    response.status = 429;
    response.set_content(request.get_header_value("Content-Type") + request.body, "Text/Plain; charset=utf-8");
  });
  for (int round = 0; round < 2; ++round) {
    // The explicit length keeps the leading zero byte: one byte for it and three for the character
    // make 4. With the 3 bytes of `a/b` in front, the reply has 7, exactly the limit given to
    // `read_body`.
    auto response = client.send(
        {.method = "POST", .url = "https://a.example/", .headers = {{"Content-Type", "a/b"}}, .body = {"\0论", 4}});
    EXPECT_EQ(response.status_text(), "429 Too Many Requests");
    EXPECT_EQ(response.media_type(), "text/plain");
    EXPECT_EQ(response.read_body(7), std::string("a/b\0论", 7));
  }
  // Equal client ports show that the second request went over the first connection.
  EXPECT_EQ(internet.requests().at(0).remote_port, internet.requests().at(1).remote_port);
}

TEST_F(Http, RefusesAnUnknownAuthorityAndABrokenHeader) {
  EXPECT_EQ(failure({.url = "https://a.example/", .headers = {{"X-Key", "a\r\nHost: b"}}}), Kind::invalid_request);
  // Without this variable the client does not trust the test server's certificate, so the
  // handshake fails before a request is sent.
  const ScopedEnv untrusting("SSL_CERT_FILE", std::nullopt);
  EXPECT_EQ(failure({.url = "https://a.example/"}), Kind::transport);
  EXPECT_THAT(internet.requests(), testing::IsEmpty());
}

TEST_F(Http, NeverSendsLoopbackTrafficToAProxy) {
  const LocalServer local([](const Request&, Response& response) { response.body = "local"; });
  // No proxy is expected on port 1, so a request sent that way would fail instead of returning the
  // local body.
  const ScopedEnv proxy("http_proxy", "http://127.0.0.1:1");
  EXPECT_EQ(fetch({.url = local.url()}), "local");
}

TEST_F(Http, CredentialsStayWithTheirHostAndRedirectsAreCounted) {
  redirect("a.example", "https://b.example/next");
  fetch(
      {.method = "POST", .url = "https://a.example/", .headers = {{"X-Api-Key", "k"}, {"Accept", "a/b"}}, .body = "x"});
  const Request second = internet.requests("b.example").at(0);
  // The 302 turns the POST into a GET. The key header is dropped because the host changed, while
  // `Accept` travels on.
  EXPECT_EQ(second.method, "GET");
  EXPECT_FALSE(second.has_header("X-Api-Key"));
  EXPECT_EQ(second.get_header_value("Accept"), "a/b");

  redirect("loop.example", "/again");
  EXPECT_EQ(failure({.url = "https://loop.example/", .max_redirects = 2}), Kind::too_many_redirects);
  // The first request and the two permitted redirects make three; the third redirect is the one
  // refused.
  EXPECT_EQ(internet.requests("loop.example").size(), 3);
  // With no redirects allowed, the redirect itself is the answer and not a failure.
  EXPECT_EQ(client.send({.url = "https://loop.example/", .max_redirects = 0}).status(), 302);

  redirect("file.example", "file:///etc/passwd");
  EXPECT_EQ(failure({.url = "https://file.example/"}), Kind::transport);
}

TEST_F(Http, EachLimitHasItsOwnFailure) {
  const auto stream = [this](const char* host, std::function<bool(httplib::DataSink&)> step) {
    internet.serve(host, [step](const Request&, Response& response) {
      // The provider is called again after each true result, so such a step repeats for as long as
      // the client reads; false breaks the body off.
      response.set_chunked_content_provider("text/plain", [step](size_t, auto& sink) { return step(sink); });
    });
  };
  internet.serve("mute.example", [this](const Request&, Response&) { internet.hang(); });
  // The single byte meets the first-byte limit, so the silence after it counts as idle time.
  stream("stalls.example", [this](auto& sink) { return sink.write("x", 1), internet.hang(), false; });
  // One byte every 20 ms makes about 15 bytes in 300 ms, far below the body limit, so the total
  // time runs out first.
  stream("drips.example", [](auto& sink) { return std::this_thread::sleep_for(20ms), sink.write("x", 1); });
  stream("floods.example", [](auto& sink) { return sink.write("0123456789", 10); });
  stream("breaks.example", [](auto& sink) { return sink.write("x", 1), false; });

  EXPECT_EQ(failure({.url = "https://mute.example/", .first_byte_timeout = 100ms}), Kind::first_byte_timeout);
  EXPECT_EQ(failure({.url = "https://stalls.example/", .idle_timeout = 100ms}), Kind::idle_timeout);
  EXPECT_EQ(failure({.url = "https://drips.example/", .total_timeout = 300ms}), Kind::total_timeout);
  EXPECT_EQ(failure({.url = "https://floods.example/"}), Kind::too_large);
  EXPECT_EQ(failure({.url = "https://breaks.example/"}), Kind::transport);
  EXPECT_EQ(failure({.url = "http://127.0.0.1:1/"}), Kind::connect);
}

TEST_F(Http, AStopWakesTheRequestAndClosesItsSocket) {
  internet.serve("mute.example", [this](const Request&, Response&) { internet.hang(); });
  std::stop_source stop;
  auto pending = std::async([&] { fetch({.url = "https://mute.example/", .stop = stop.get_token()}); });
  // The stop must meet a request that is already waiting for its answer, not one that has yet to
  // start.
  ASSERT_TRUE(eventually([&] { return !internet.requests().empty(); }));
  stop.request_stop();
  EXPECT_THROW(pending.get(), Cancelled);
  EXPECT_TRUE(eventually([&] { return internet.open_connections("mute.example") == 0; }));
}

TEST_F(Http, TheGuardChecksEveryHopBeforeConnecting) {
  const LocalServer local([](const Request&, Response&) {});
  redirect("bounce.example", local.url());
  // One private address among the results is enough to refuse the name.
  internet.resolve("mixed.example", {"8.8.8.8", "10.0.0.1"});
  const std::pair<std::string, const char*> cases[] = {
      {"https://bounce.example/", "拒绝访问内网或受限 IP 地址: 127.0.0.1"},
      {fmt::format("http://2130706433:{}/", local.port()), "拒绝访问内网或受限 IP 地址: 127.0.0.1"},
      {"http://[::1]/", "拒绝访问内网或受限 IPv6 地址: ::1"},
      {"https://NAS.Local./", "拒绝访问本地或内网主机名: nas.local."},
      {"https://mixed.example/", "拒绝解析到内网/保留 IP 的域名: mixed.example"},
  };
  for (const auto& [url, refusal] : cases) {
    EXPECT_EQ(error_of([this, &url] { fetch({.url = url, .public_hosts_only = true}); }), refusal);
  }
  EXPECT_THAT(local.requests(), testing::IsEmpty());
}

TEST(HostGuard, KnowsTheEdgesOfTheReservedRanges) {
  for (const char* address : {"0.1.2.3", "100.127.255.255", "169.254.169.254", "172.31.0.1", "198.19.0.1",
                              "255.255.255.255", "::", "::ffff:10.0.0.1", "::ffff:0:127.0.0.1", "fd00::1", "fec0::1",
                              "64:ff9b:1::1", "2001:db8::1", "2002::1", "fe80::1%eth0"}) {
    EXPECT_TRUE(is_blocked_ip_addr(address)) << address;
  }
  for (const char* address : {"100.128.0.0", "172.32.0.1", "192.0.1.1", "198.20.0.1", "223.255.255.255",
                              "::ffff:8.8.8.8", "64:ff9b:2::1", "2001:db9::1"}) {
    EXPECT_FALSE(is_blocked_ip_addr(address)) << address;
  }
}

}  // namespace
}  // namespace orvanta::test
