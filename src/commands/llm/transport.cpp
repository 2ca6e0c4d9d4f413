#include "commands/llm/transport.h"

#include "base/text.h"

namespace orvanta::llm {
namespace {

std::optional<std::string> describe_error_object(const Json& error) {
  if (error.members().empty()) return std::nullopt;
  const char* const message_key = error.contains("message") ? "message" : error.contains("msg") ? "msg" : "detail";
  const auto message = non_blank(error[message_key].text());
  const auto code = error["code"].is_number() ? error["code"].dump() : non_blank(error["code"].text());
  const auto type = non_blank(error["type"].text());
  if (message) return code || type ? fmt::format("[{}] {}", code ? *code : *type, *message) : message;
  if (code && type) return fmt::format("API error ({} / {})", *type, *code);
  if (code) return fmt::format("API error (code: {})", *code);
  if (type) return fmt::format("API error ({})", *type);
  return error.dump();
}

}  // namespace

HttpRequest GatewayLink::request(std::string method, std::string url) const {
  HttpRequest request{.method = std::move(method),
                      .url = std::move(url),
                      .connect_timeout = kConnectTimeout,
                      .first_byte_timeout = timeout,
                      .idle_timeout = timeout,
                      .total_timeout = total_timeout,
                      .stop = stop};
  if (!api_key.empty()) request.headers.emplace_back("Authorization", "Bearer " + api_key);
  return request;
}

HttpRequest GatewayLink::json_request(std::string url, const Json& body) const {
  HttpRequest post = request("POST", std::move(url));
  post.headers.emplace_back("Content-Type", "application/json");
  post.body = body.dump();
  return post;
}

std::string normalize_base_url(std::string_view base_url) {
  base_url = trim_end(trim(base_url), "/");
  return base_url.empty() ? deployment::gateway_url() : std::string(base_url);
}

std::string validate_llm_base_url(std::string_view base_url) {
  std::string text = normalize_base_url(base_url);
  const auto url = Url::try_parse(text);
  if (!url) fail("API 地址格式无效: {}", text);
  if (url->has_credentials) fail("API 地址不允许包含用户名或密码");
  if (url->host.empty()) fail("API 地址缺少有效主机名");
  if (url->scheme == "https") return text;
  if (url->scheme != "http") fail("API 地址必须以 https:// 开头（本地网关支持 http://）");
  if (!url->is_loopback()) fail("远程 API 地址必须使用 https:// 协议（仅 localhost / 127.0.0.1 / [::1] 允许 http://）");
  return text;
}

bool is_loopback_url(std::string_view url) {
  const auto parsed = Url::try_parse(url);
  return parsed && parsed->is_loopback();
}

LlmConfig load_usable_llm_config(std::string_view when_key_is_missing) {
  LlmConfig config = load_llm_config();
  config.base_url = validate_llm_base_url(config.base_url);
  if (config.api_key.empty() && !is_loopback_url(config.base_url)) fail("{}", when_key_is_missing);
  return config;
}

namespace {

HttpResponse send_with_first_byte_timeout(const GatewayLink& link, HttpRequest request) try {
  return link.client.send(std::move(request));
} catch (const HttpError& error) {
  if (error.kind() != HttpError::Kind::first_byte_timeout) fail("请求失败: {}", error.what());
  fail("请求超时（等待响应首字节超过 {} 秒）", link.timeout_seconds());
}

}  // namespace

GatewayOutcome post_json(const GatewayLink& link, std::string url, const Json& body) {
  HttpResponse response = send_with_first_byte_timeout(link, link.json_request(std::move(url), body));
  if (response.ok()) return response;
  return HttpFailure{response.status(), read_error_body_text(link, response)};
}

std::string read_body_with_idle_timeout(const GatewayLink& link, HttpResponse& response) try {
  return response.read_body(kMaxBodyBytes);
} catch (const HttpError& error) {
  if (error.kind() == HttpError::Kind::too_large) fail("响应体超出最大限制 (16 MB)");
  if (error.kind() != HttpError::Kind::idle_timeout) fail("读取响应失败: {}", error.what());
  fail("响应读取空闲超时（超过 {} 秒无数据）", link.timeout_seconds());
}

std::string read_error_body_text(const GatewayLink& link, HttpResponse& response) {
  return to_valid_utf8(if_possible([&] { return read_body_with_idle_timeout(link, response); }).value_or(""));
}

std::optional<std::string> extract_upstream_error(const Json& reply) {
  const Json& error = reply["error"];
  if (error.is_string()) return non_blank(error.text());
  if (error.is_object()) return describe_error_object(error);
  if (error.as_bool() == true) return non_blank(reply["message"].text()).value_or("上游返回未知错误");
  if (!error.items().empty() || error.as_double().value_or(0) != 0) return error.dump();
  return std::nullopt;
}

}  // namespace orvanta::llm
