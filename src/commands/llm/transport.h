// The one road to an OpenAI-compatible gateway: which addresses may be used, the requests with their bearer token and
// time limits, and the reading of replies and of the errors in them.
#pragma once

#include <variant>

#include "base/json.h"
#include "commands/llm/config.h"
#include "platform/http.h"

namespace orvanta::llm {

inline constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
inline constexpr Duration kConnectTimeout = 12s;

/// What all the requests of one call share.
struct GatewayLink {
  HttpClient client;
  /// An empty one sends no Authorization header.
  std::string api_key;
  /// Limits the wait for a reply's head, and each silence in its body.
  Duration timeout;
  std::stop_token stop;
  /// Limits each whole exchange.
  std::optional<Duration> total_timeout;

  HttpRequest request(std::string method, std::string url) const;
  HttpRequest json_request(std::string url, const Json& body) const;
  int64_t timeout_seconds() const { return timeout / 1s; }
};

/// A reply whose status is not 2xx.
struct HttpFailure {
  int status;
  std::string body;
};

using GatewayOutcome = std::variant<HttpResponse, HttpFailure>;

/// Trimmed and without trailing "/"; the deployment's gateway when nothing is left.
std::string normalize_base_url(std::string_view base_url);
/// The normalised address, if it is HTTPS or on this machine.
std::string validate_llm_base_url(std::string_view base_url);
bool is_loopback_url(std::string_view url);

/// The saved settings, provided that the gateway's address is sound and there is a key or none is needed.
LlmConfig load_usable_llm_config(
    std::string_view when_key_is_missing = "尚未配置 API Key，请先前往「云端 API 设置」配置 URL 与 Key。");

/// Throws when no reply arrives.
GatewayOutcome post_json(const GatewayLink& link, std::string url, const Json& body);

std::string read_body_with_idle_timeout(const GatewayLink& link, HttpResponse& response);
/// Empty when the body cannot be read.
std::string read_error_body_text(const GatewayLink& link, HttpResponse& response);

/// The readable form of a reply's "error" member, in any of the shapes that gateways give it.
std::optional<std::string> extract_upstream_error(const Json& reply);

}  // namespace orvanta::llm
