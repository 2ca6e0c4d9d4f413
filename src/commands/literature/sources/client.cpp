/*
 * Sends the GET requests for the literature services and sorts the outcomes into replies and kinds
 * of failure. Each request passes through prepare, which attaches the stop token, and
 * get_with_retry, which repeats it on certain statuses. On top of that, get_ok and get_json throw,
 * whereas get_json_or_null and get_json_if_reached turn failures into values. The free functions
 * at the end read bodies under a size limit, either refusing or cutting what is too long.
 */
#include "commands/literature/sources/client.h"

#include "base/deployment.h"
#include "base/text.h"

namespace orvanta::literature {
namespace {

constexpr Duration kConnectTimeout = 6s;
constexpr int kTooManyRequests = 429;
constexpr int kFirstServerError = 500;
constexpr int kRetriedStatuses[] = {kTooManyRequests, 502, 503, 504};

std::string user_agent() {
  const auto contact = deployment::contact_email();
  return contact ? fmt::format("{} (mailto:{})", deployment::kUserAgent, *contact)
                 : std::string(deployment::kUserAgent);
}

/// A service's wish counts only when it is short: somebody is waiting for the search.
Duration retry_delay(const HttpResponse& refusal, int retries) {
  // A header of "1" gives one second; "30" is over the bound, so the wait is 350 ms the first time
  // and 800 ms after that.
  const auto seconds = parse_number<uint64_t>(trim(refusal.header("Retry-After").value_or("")));
  if (seconds && *seconds <= 2) return std::chrono::seconds(*seconds);
  return retries == 0 ? 350ms : 800ms;
}

// Wider than the retried statuses: a 500 counts as unavailable but is not asked again.
bool is_unavailable(int status) { return status >= kFirstServerError || status == kTooManyRequests; }

}  // namespace

FailureTexts FailureTexts::of(std::string_view service) {
  return {fmt::format("{} 请求失败: ", service), fmt::format("{} HTTP ", service),
          fmt::format("{} 解析失败: ", service)};
}

HttpRequest LiteratureClient::prepare(std::string url, const RequestOptions& options) const {
  HttpRequest request{.url = std::move(url),
                      .headers = options.headers,
                      .connect_timeout = kConnectTimeout,
                      .total_timeout = options.timeout,
                      .stop = stop_};
  request.headers.emplace_back("User-Agent", user_agent());
  return request;
}

HttpResponse LiteratureClient::get_with_retry(const std::string& url, const RequestOptions& options) const {
  // With max_retries at 2 there are at most three requests. Only statuses are retried; an
  // exception from send leaves the loop at once.
  for (int retries = 0;; ++retries) {
    HttpResponse response = send(prepare(url, options));
    if (retries >= options.max_retries || !is_one_of(response.status(), kRetriedStatuses)) return response;
    sleep(retry_delay(response, retries));
  }
}

HttpResponse LiteratureClient::get_ok(const std::string& url, const FailureTexts& texts,
                                      const RequestOptions& options) const {
  auto response = [&] {
    try {
      return get_with_retry(url, options);
    } catch (const Cancelled&) {
      // Passed on unchanged, so that a stop is not reported as a service that could not be
      // reached.
      throw;
    } catch (const Error& cause) {
      throw ServiceUnreachable(texts.send + cause.what());
    }
  }();
  // Must precede require_success, which would throw its general error for these statuses too. A
  // 503 becomes ServiceUnreachable, a 404 the general failure.
  if (is_unavailable(response.status())) throw ServiceUnreachable(fmt::format("{}{}", texts.status, response.status()));
  require_success(response, texts);
  return response;
}

Json LiteratureClient::get_json(const std::string& url, const FailureTexts& texts,
                                const RequestOptions& options) const {
  HttpResponse response = get_ok(url, texts, options);
  return attempt(texts.body, [&] { return read_json(response); });
}

Json LiteratureClient::get_json_or_null(const std::string& url, const RequestOptions& options) const {
  return if_possible([&] { return get_json(url, {}, options); }).value_or(Json());
}

std::optional<Json> LiteratureClient::get_json_if_reached(const std::string& url, const RequestOptions& options) const {
  auto response = if_possible([&] { return get_with_retry(url, options); });
  // A 429 or 503 gives nothing, a 404 gives null. A successful reply that cannot be parsed also
  // gives null, since the service did answer.
  if (!response || is_unavailable(response->status())) return std::nullopt;
  if (!response->ok()) return Json();
  return if_possible([&] { return read_json(*response); }).value_or(Json());
}

void LiteratureClient::sleep(Duration duration) const {
  // Throwing, rather than returning early, is what ends a retry loop when the client is stopped
  // during a wait.
  if (!sleep_unless_stopped(duration, stop_)) throw Cancelled();
}

void require_success(const HttpResponse& response, const FailureTexts& texts) {
  if (!response.ok()) fail("{}{}", texts.status, response.status());
}

Json read_json(HttpResponse& response) { return Json::parse(response.read_body(kMaxReplyBytes)); }

std::string read_body_text(HttpResponse& response) {
  const std::string body = response.read_body(kMaxReplyBytes);
  const std::string type = ascii_lower(response.header("Content-Type").value_or(""));
  const auto parameter = split_once(type, "charset=");
  // The header is already in lower case here: charset="GBK"; x=y is cut at the semicolon and
  // stripped of its quotes, leaving gbk. Without a declaration UTF-8 is assumed.
  const std::string charset(parameter ? trim(split(parameter->second, ";").front(), " \"") : "utf-8");
  // UTF-8 is left empty on purpose, so that the return below takes the path that repairs invalid
  // bytes.
  const std::string decoded = charset == "utf-8" ? "" : decode_text(body, charset.c_str());
  // An unknown character set decodes to nothing.
  return decoded.empty() ? to_valid_utf8(body) : decoded;
}

std::string read_body_within(HttpResponse& response, size_t max_bytes, const char* too_large) try {
  return response.read_body(max_bytes);
} catch (const HttpError& error) {
  // Only the size failure gets the caller's text; other transport errors go on as they are.
  if (error.kind() == HttpError::Kind::too_large) throw Error(too_large);
  throw;
}

std::string read_body_capped(HttpResponse& response, size_t max_bytes) {
  std::string body;
  while (body.size() < max_bytes) {
    const auto piece = response.next_chunk();
    if (!piece) break;
    // With a maximum of 10 and 8 bytes held, a piece of 5 adds only 2. The cut may split a
    // character, which is why the result is made valid UTF-8 afterwards.
    body += piece->substr(0, max_bytes - body.size());
  }
  return to_valid_utf8(body);
}

}  // namespace orvanta::literature
