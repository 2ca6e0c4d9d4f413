#include "commands/llm/settings/connection_check.h"

#include <cmath>

#include "base/text.h"
#include "commands/llm/chat/call.h"
#include "commands/llm/chat/messages.h"
#include "platform/credentials.h"

namespace orvanta::llm {
namespace {

constexpr Duration kProbeTimeout = 15s;
constexpr Duration kBillingTimeout = 4s;
constexpr size_t kMaxShownModels = 100;
constexpr size_t kMaxDetailChars = 240;

LlmConfig settings_under_test(const std::optional<LlmSaveInput>& form) {
  LlmConfig config = load_llm_config();
  if (form) {
    config.fast_model = form->fast_model;
    config.pro_model = form->pro_model;
    if (config.api_key.empty() || !is_masked(form->api_key)) config.api_key = form->api_key;
    if (form->clear_api_key == true) config.api_key.clear();
  }
  config.api_key = trimmed(config.api_key);
  return config;
}

std::optional<Json> read_json(const GatewayLink& link, HttpResponse& response) {
  return if_possible([&] { return Json::parse(read_body_with_idle_timeout(link, response)); });
}

/// The model that answered.
std::string probe_chat(const GatewayLink& link, const LlmConfig& config, bool listing_answered) {
  const std::string model = choose_chat_model(config, {});
  ChatCall call(link, config,
                Json::object({{"model", model},
                              {"messages", build_chat_messages({{"user", "Reply OK"}}, Images::leave_out)},
                              {"max_tokens", is_reasoning_model(model) ? 64 : 32},
                              {"stream", false}}));
  GatewayOutcome outcome = attempt("无法连接推理接口: ", [&] { return call.send_chat_request(); });
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
    fail("{} {}", listing_answered ? "网关模型列表可达，但推理接口失败" : "推理连接失败",
         call.describe(*failure, kMaxDetailChars));
  }
  const std::string& label = call.model_label();
  const std::string body = attempt(fmt::format("读取推理测试响应失败 [模型: {}]: ", label),
                                   [&] { return read_body_with_idle_timeout(link, std::get<HttpResponse>(outcome)); });
  const Json reply =
      attempt(fmt::format("推理接口响应非有效 JSON [模型: {}]: ", label), [&] { return Json::parse(body); });
  if (const auto error = extract_upstream_error(reply)) {
    fail("推理接口返回错误 [模型: {}]: {}", label, first_chars(*error, kMaxDetailChars));
  }
  const Json& choice = reply["choices"][0];
  const ChatAnswer answer = read_answer(choice, choice_message(choice));
  if (is_blank(answer.content + answer.reasoning)) fail("推理接口返回空响应或无效结构 [模型: {}]", label);
  return label;
}

std::optional<Json> get_billing(GatewayLink link, const std::string& url) {
  link.total_timeout = kBillingTimeout;
  auto response = if_possible([&] { return link.client.send(link.request("GET", url)); });
  return response && response->ok() ? read_json(link, *response) : std::nullopt;
}

double round_dollars(double amount) { return std::round(amount * 10'000) / 10'000; }

std::optional<QuotaInfo> summarize_quota(const Json& subscription, const Json& usage) {
  QuotaInfo quota{.hard_limit_usd = subscription["hard_limit_usd"].as_double(),
                  .plan_label = subscription["plan"]["title"].as_string()};
  if (const auto cents = usage["total_usage"].as_double()) quota.used_usd = round_dollars(*cents / 100);
  if (!quota.hard_limit_usd && !quota.used_usd) return std::nullopt;
  quota.remaining_usd = quota.hard_limit_usd;
  if (quota.hard_limit_usd && quota.used_usd) {
    quota.remaining_usd = round_dollars(std::max(0.0, *quota.hard_limit_usd - *quota.used_usd));
  }
  return quota;
}

std::optional<QuotaInfo> fetch_quota(const GatewayLink& link, const std::string& base_url) {
  for (const char* prefix : {"/v1", ""}) {
    const std::string billing = Url::parse(base_url).origin() + prefix + "/dashboard/billing";
    if (const auto subscription = get_billing(link, billing + "/subscription")) {
      const auto usage = get_billing(link, billing + "/usage?start_date=2020-01-01&end_date=2099-12-31");
      return summarize_quota(*subscription, usage.value_or(Json()));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> list_models(const GatewayLink& link, const std::string& base_url) {
  auto response = if_possible([&] { return link.client.send(link.request("GET", base_url + "/models")); });
  if (response && (response->status() == 401 || response->status() == 403)) {
    const std::string body = read_error_body_text(link, *response);
    fail("鉴权失败 (HTTP {}): {}", response->status(),
         body.empty() ? "请检查 API Key 是否有效、未过期或分组已启用" : first_chars(body, 200));
  }
  if (!response || !response->ok()) return std::nullopt;
  std::vector<std::string> ids;
  if (const auto listing = read_json(link, *response)) {
    model_limits::learn_model_limits_from_listing(base_url, *listing);
    for (size_t i = 0; i < kMaxShownModels; ++i) {
      if (const auto id = (*listing)["data"][i]["id"].as_string()) ids.push_back(*id);
    }
  }
  return ids;
}

LlmTestResult llm_test_connection(LlmStreamState& state, const std::optional<LlmSaveInput>& form) {
  const LlmConfig config = settings_under_test(form);
  if (config.api_key.empty()) return {.message = "请填写 API Key 后再测试连接"};
  const GatewayLink link = state.link(config.api_key, kProbeTimeout);
  const auto start = Clock::now();
  LlmTestResult result;
  try {
    const auto listed = list_models(link, validate_llm_base_url(config.base_url));
    if (listed) result.available_models = *listed;
    const std::string model = probe_chat(link, config, listed.has_value());
    const size_t count = result.available_models.size();
    result.message = count == 0 ? fmt::format("连接成功（{} 推理接口响应正常）", model)
                                : fmt::format("连接并推理测试成功（模型: {}，检测到 {} 个可用模型）", model, count);
    result.ok = true;
  } catch (const Error& error) {
    result.message = error.what();
  }
  result.latency_ms = elapsed_since(start).count();
  if (result.ok) result.quota_info = fetch_quota(link, config.base_url);
  return result;
}

}  // namespace orvanta::llm
