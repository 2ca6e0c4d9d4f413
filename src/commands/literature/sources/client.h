// How every literature service is asked: one set of connections, a polite User-Agent, fixed time-outs, bounded replies,
// and a short retry for the services that limit their rate.
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

/// Far above any honest reply.
inline constexpr size_t kMaxReplyBytes = 32'000'000;

struct RequestOptions {
  HttpHeaders headers;
  /// For each attempt, body included.
  Duration timeout = 15s;
  /// Further attempts after a 429, 502, 503 or 504.
  int max_retries = 0;
};

/// What the user reads when no literature service answered: it says nothing about the paper that was asked about.
inline constexpr std::string_view kNoServiceReached = "没有连上任何文献服务";

/// A service that could not be reached, or that answered with a server error or a refusal to serve more.
class ServiceUnreachable : public Error {
 public:
  using Error::Error;
};

/// What goes before the cause of each way in which asking a service can fail.
struct FailureTexts {
  static FailureTexts of(std::string_view service);

  std::string send;
  std::string status;
  std::string body;
};

/// A cheap handle whose requests and waits all end when its stop token fires.
class LiteratureClient {
 public:
  explicit LiteratureClient(LiteratureState& state) : LiteratureClient(state, state.closing.get_token()) {}
  LiteratureClient(LiteratureState& state, std::stop_token stop) : state_(state), stop_(std::move(stop)) {}

  /// A GET with this client's settings, to adjust and `send`.
  HttpRequest prepare(std::string url, const RequestOptions& options = {}) const;
  HttpResponse send(HttpRequest request) const { return state_.http.send(std::move(request)); }

  /// The response to the last attempt, whatever its status.
  HttpResponse get_with_retry(const std::string& url, const RequestOptions& options = {}) const;
  /// These two also fail on a status outside 200 to 299; with `ServiceUnreachable` when nobody answered.
  Json get_json(const std::string& url, const FailureTexts& texts, const RequestOptions& options = {}) const;
  HttpResponse get_ok(const std::string& url, const FailureTexts& texts = {}, const RequestOptions& options = {}) const;
  /// Null on any failure.
  Json get_json_or_null(const std::string& url, const RequestOptions& options = {}) const;
  /// Tells a service that answers "not found" (null) from one that cannot be reached or is down (nothing).
  std::optional<Json> get_json_if_reached(const std::string& url, const RequestOptions& options = {}) const;

  void sleep(Duration duration) const;
  void await_arxiv_turn() const { state_.arxiv_requests.await_turn(stop_); }
  const std::stop_token& stop() const { return stop_; }

 private:
  LiteratureState& state_;
  std::stop_token stop_;
};

/// "https://" and the host before the formatted path.
template <class... Args>
std::string service_url(std::string_view host, fmt::format_string<Args...> path, Args&&... args) {
  return fmt::format("https://{}{}", host, fmt::format(path, std::forward<Args>(args)...));
}

void require_success(const HttpResponse& response, const FailureTexts& texts);
Json read_json(HttpResponse& response);
/// The whole body as UTF-8, converted from the character set it declares.
std::string read_body_text(HttpResponse& response);
/// The body's bytes; a longer one fails with the text `too_large`.
std::string read_body_within(HttpResponse& response, size_t max_bytes, const char* too_large);
/// The body as valid UTF-8; a longer one is cut at `max_bytes`, not refused.
std::string read_body_capped(HttpResponse& response, size_t max_bytes);

}  // namespace orvanta::literature
