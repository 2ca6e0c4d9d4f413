#include "commands/llm/settings/account.h"

#include "base/text.h"
#include "commands/llm/settings/connection_check.h"

namespace orvanta::llm {
namespace {

/// One call of the service, with what the user reads when it goes wrong.
struct AccountCall {
  const char* method;
  std::string_view path;
  Duration timeout;
  std::string_view when_unreachable;
  std::string_view when_not_json;
  std::string_view when_refused;
  bool status_counts = false;
};

constexpr AccountCall kLogin = {"POST",
                                "/zelmar/auth/login",
                                20s,
                                "连接 Velmora 官方认证服务失败: ",
                                "解析登录响应失败: ",
                                "登录失败，请检查账号或密码是否正确。"};
constexpr AccountCall kProfile = {
    "GET", "/zelmar/auth/profile", 12s, "查询账户余额失败: ", "解析账户信息失败: ", "登录会话已过期，请重新登录。",
    true};
constexpr AccountCall kCatalog = {
    "GET", "/zelmar/catalog", 12s, "无法获取官方模型目录: ", "解析模型目录失败: ", "获取官方模型目录失败"};
constexpr AccountCall kLogout = {"POST", "/zelmar/auth/logout", 5s};

HttpResponse send(const LlmStreamState& state, const AccountCall& call, std::string_view key, const Json& body = {}) {
  GatewayLink link = state.link(trimmed(key), call.timeout);
  link.total_timeout = call.timeout;
  const std::string url = Url::parse(validate_llm_base_url(deployment::gateway_url())).origin().append(call.path);
  return link.client.send(body.is_null() ? link.request(call.method, url) : link.json_request(url, body));
}

/// The envelope of a reply that reports success.
Json ask(const LlmStreamState& state, const AccountCall& call, std::string_view key = "", const Json& body = {}) {
  HttpResponse response = attempt(call.when_unreachable, [&] { return send(state, call, key, body); });
  Json envelope = attempt(call.when_not_json, [&] { return Json::parse(response.read_body(kMaxBodyBytes)); });
  if (envelope["success"].as_bool() != true || (call.status_counts && !response.ok())) {
    throw Error(envelope["message"].as_string().value_or(std::string(call.when_refused)));
  }
  return envelope;
}

ZelmarCatalog default_zelmar_catalog() {
  const std::string model(kDefaultChatModel);
  return {model, model, {{model, model, "DeepSeek", "默认推荐 · 极速高性价比", "text", true}}};
}

/// A model server on this machine has no account service, so its own list of models stands in for the catalogue.
std::optional<ZelmarCatalog> local_server_catalog(const LlmStreamState& state) {
  const std::string base_url = normalize_base_url(deployment::gateway_url());
  if (!is_loopback_url(base_url)) return std::nullopt;
  const auto ids = list_models(state.link("", kCatalog.timeout), base_url);
  if (!ids) return std::nullopt;
  ZelmarCatalog catalog;
  for (const std::string& id : *ids) {
    // Such servers list their embedding models too, which cannot chat.
    if (!contains(ascii_lower(id), "embed")) catalog.models.push_back({.id = id, .label = id, .tag = "本机模型"});
  }
  if (catalog.models.empty()) return std::nullopt;
  catalog.models.front().is_default = true;
  catalog.default_fast_model = catalog.default_pro_model = catalog.models.front().id;
  return catalog;
}

ZelmarProfile read_profile(const Json& data, std::string_view when_unreadable) {
  return {attempt(when_unreadable, [&] { return data["user"].get<ZelmarUserSummary>(); }),
          if_possible([&] { return data["catalog"].get<ZelmarCatalog>(); }).value_or(default_zelmar_catalog())};
}

void adopt_offered_models(LlmConfig& config, const ZelmarCatalog& catalog) {
  const auto is_offered = [&](const std::string& model) {
    return catalog.models.empty() || std::ranges::count(catalog.models, model, &ZelmarModelItem::id) > 0;
  };
  if (!is_offered(config.fast_model)) config.fast_model = catalog.default_fast_model;
  if (!is_offered(config.pro_model)) config.pro_model = catalog.default_pro_model;
}

LlmConfig write_with_account(LlmConfig config, const ZelmarUserSummary& user) {
  config.account_username = user.username;
  config.account_display_name = user.display_name;
  write_llm_config(config);
  return config;
}

/// Reads the settings afresh: they may have been saved, or the session ended, while the service was asked.
void refresh_account_names(const std::string& session, const ZelmarUserSummary& user) {
  const auto lock = lock_llm_settings();
  const LlmConfig config = load_llm_config();
  const bool renamed = config.account_username != user.username || config.account_display_name != user.display_name;
  if (renamed && config.api_key == session) write_with_account(config, user);
}

}  // namespace

ZelmarLogin zelmar_auth_login(LlmStreamState& state, const std::string& username, const std::string& password) {
  if (is_blank(username) || password.empty()) fail("请输入 Velmora 账号和密码。");
  const Json envelope = ask(state, kLogin, "", Json::object({{"username", trim(username)}, {"password", password}}));
  if (!envelope.contains("data")) fail("登录响应缺少数据字段");
  const std::string token = trimmed(envelope["data"]["session_token"].text());
  // A token of another form would be dropped by the next load.
  if (!is_session_token(token)) fail("官方网关未返回有效会话凭证");
  const ZelmarProfile profile = read_profile(envelope["data"], "解析账户信息失败: ");

  const auto lock = lock_llm_settings();
  LlmConfig config = load_llm_config_or_default();
  adopt_offered_models(config, profile.catalog);
  config.api_key = token;
  store_llm_api_key(token);
  config = write_with_account(config, profile.user);
  model_limits::forget_learned_model_limits(config.base_url);
  return {profile, build_llm_config_view(config)};
}

LlmConfigView zelmar_auth_logout(LlmStreamState& state) {
  const std::string session = load_llm_config_or_default().api_key;
  if (!session.empty()) if_possible([&] { send(state, kLogout, session); });
  const auto lock = lock_llm_settings();
  delete_llm_api_key();
  return build_llm_config_view(write_with_account(read_persisted_llm_config(), {}));
}

ZelmarProfile zelmar_auth_profile(LlmStreamState& state) {
  const std::string session = load_llm_config().api_key;
  if (session.empty()) fail("尚未登录 Velmora 账号。");
  const Json envelope = ask(state, kProfile, session);
  if (!envelope.contains("data")) fail("账户响应缺少数据");
  ZelmarProfile profile = read_profile(envelope["data"], "解析账户余额失败: ");
  if_possible([&] { refresh_account_names(session, profile.user); });
  return profile;
}

ZelmarCatalog zelmar_get_catalog(LlmStreamState& state) {
  Json envelope;
  try {
    envelope = ask(state, kCatalog);
  } catch (const Error&) {
    if (auto catalog = local_server_catalog(state)) return std::move(*catalog);
    throw;
  }
  return attempt("模型目录格式异常: ", [&] { return envelope["data"].get<ZelmarCatalog>(); });
}

}  // namespace orvanta::llm
