#include "base/text.h"
#include "base/walk.h"
#include "fixture.h"
#include "platform/credentials.h"
#include "platform/folders.h"
#include "support/keyring.h"

namespace orvanta::llm {
namespace {

class Account : public GatewayTest {
 protected:
  Account() { test::use_empty_keyring(); }

  static Args credentials() { return {{"username", " ada "}, {"password", StandInGateway::kPassword}}; }
  Json sign_in() { return app.call("zelmar_auth_login", credentials()); }

  const Path file = app_config_dir() / "llm_config.json";
};

TEST_F(Account, TheTokenSurvivesARestartAndReachesOnlyTheGateway) {
  save({{"pro_model", "withdrawn"}, {"temperature", 0.7}});
  testing::internal::CaptureStderr();
  const Json login = sign_in();
  app.restart();
  const Json view = app.call("llm_get_config");
  app.call("llm_chat_complete", {{"messages", hello()}});
  const Json profile = app.call("zelmar_auth_profile");

  EXPECT_EQ(gateway.requests().at(0).authorization, fmt::format("Bearer {}", StandInGateway::kToken));
  EXPECT_EQ(view, login["config"]);
  EXPECT_EQ(view["api_key"], "zlm****cdef");
  EXPECT_EQ(view["pro_model"], "scholar-pro");
  EXPECT_EQ(view["temperature"], 0.7);
  EXPECT_EQ(view["account_display_name"], "Ada");
  EXPECT_EQ(profile["user"]["balance_usd"], 12.5);
  std::string everything = testing::internal::GetCapturedStderr() + login.dump() + profile.dump();
  walk(app.home(), [&](const WalkEntry& entry) {
    if (entry.kind == FileKind::file) everything += read_bytes(entry.path);
    return WalkStep::proceed;
  });
  EXPECT_THAT(everything, HasSubstr("account_username"));
  EXPECT_FALSE(contains(everything, StandInGateway::kToken));
}

TEST_F(Account, SigningOutWorksWithTheServiceDown) {
  sign_in();
  const test::ScopedEnv down("NERITH_GATEWAY_URL", "http://127.0.0.1:1/zelmar/v1");
  const Json view = app.call("zelmar_auth_logout");
  EXPECT_EQ(view["has_api_key"], false);
  EXPECT_EQ(view["account_username"], "");
  EXPECT_EQ(read_secret("llm_api_key"), std::nullopt);
  EXPECT_EQ(app.error("zelmar_auth_profile"), "尚未登录 Velmora 账号。");
}

TEST_F(Account, AFailedSignInStoresNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"<html>", "解析登录响应失败: "},
      {"[]", "登录失败，请检查账号或密码是否正确。"},
      {R"({"success": "true", "message": "已锁定"})", "已锁定"},
      {R"({"success": true})", "登录响应缺少数据字段"},
      {R"({"success": true, "data": {"session_token": "sk-other", "user": [1, "a", "A"]}})",
       "官方网关未返回有效会话凭证"},
      {R"({"success": true, "data": {"session_token": "zlm_1", "user": {"id": 1.5}}})", "解析账户信息失败: "},
  };
  for (const auto& [body, message] : cases) {
    gateway.script({{.path = "/login", .body = body}});
    EXPECT_THAT(app.error("zelmar_auth_login", credentials()), StartsWith(message));
  }
  const test::ScopedEnv clear_text("NERITH_GATEWAY_URL", "http://gateway.example/zelmar/v1");
  EXPECT_THAT(app.error("zelmar_auth_login", credentials()), HasSubstr("必须使用 https://"));
  EXPECT_EQ(read_secret("llm_api_key"), std::nullopt);
  EXPECT_FALSE(path_exists(file));
}

TEST_F(Account, TheProfileRefreshesNamesAndNeverSignsOut) {
  sign_in();
  gateway.script({{.path = "/profile", .status = 401, .body = R"({"success": true})"},
                  {.path = "/profile", .body = R"({"success": true, "data": {"user": [1, "ada", "Lady Ada"]}})"}});
  EXPECT_EQ(app.error("zelmar_auth_profile"), "登录会话已过期，请重新登录。");
  EXPECT_EQ(app.call("zelmar_auth_profile")["catalog"]["models"][0]["brand"], "DeepSeek");
  EXPECT_EQ(app.call("llm_get_config")["account_display_name"], "Lady Ada");
  EXPECT_EQ(app.call("zelmar_get_catalog")["models"][1]["kind"], "text");
  EXPECT_EQ(gateway.requests("/catalog").at(0).authorization, "");
}

TEST_F(Account, ALocalServerWithoutAccountServiceOffersTheChatModelsItLists) {
  gateway.script({{.path = "/catalog", .repeat = true, .status = 404, .body = "404 page not found"},
                  {.path = "/models", .body = R"({"data": [{"id": "Text-Embed"}, {"id": "small"}, {"id": "large"}]})"},
                  {.path = "/models", .body = R"({"data": []})"}});
  const Json catalog = app.call("zelmar_get_catalog");
  EXPECT_EQ(catalog["default_pro_model"], "small");
  ASSERT_EQ(catalog["models"].items().size(), 2);
  EXPECT_EQ(catalog["models"][1]["id"], "large");
  EXPECT_THAT(app.error("zelmar_get_catalog"), testing::StartsWith("解析模型目录失败: "));
}

TEST_F(Account, OnlyASessionTokenIsEverSavedAsTheKey) {
  const char* const not_tokens[] = {"****", "zlm****cdef", "zlm_****", "sk-typed-by-hand", " "};
  for (const char* key : not_tokens) EXPECT_EQ(save({{"api_key", key}})["is_official_session"], false) << key;
  EXPECT_EQ(read_secret("llm_api_key"), std::nullopt);

  sign_in();
  for (const char* key : not_tokens) {
    const Json saved = save({{"api_key", key}, {"fast_model", "deepseek-chat"}, {"base_url", "https://other"}});
    EXPECT_EQ(saved, app.call("llm_get_config"));
    EXPECT_EQ(saved["account_username"], "ada");
  }
  EXPECT_EQ(read_secret("llm_api_key"), StandInGateway::kToken);
  EXPECT_EQ(save({{"api_key", "zlm_new"}, {"clear_api_key", true}})["account_username"], "");
  EXPECT_EQ(read_secret("llm_api_key"), std::nullopt);
}

TEST_F(Account, ATemperatureBeyondAFloatIsRefused) {
  save({{"fast_model", "kept"}});
  EXPECT_THAT(app.error("llm_save_config", {{"config", R"({"temperature": 1e39})"_json}}),
              StartsWith("invalid args `config`"));
  EXPECT_EQ(app.call("llm_get_config")["fast_model"], "kept");
}

TEST_F(Account, ATokenInTheFileMovesToTheKeyringAndADamagedFileCountsAsAbsent) {
  test::put_file(file, R"({"api_key": " zlm_from_file ", "base_url": "https://other", "pro_model": " p "})");
  EXPECT_EQ(app.call("llm_get_config")["has_api_key"], true);
  EXPECT_EQ(read_secret("llm_api_key"), "zlm_from_file");
  EXPECT_EQ(read_text(file), fmt::format(R"({{
  "base_url": "{}",
  "fast_model": "deepseek-v4.1-flash-1214",
  "pro_model": "p",
  "embedding_model": "text-embedding-3-small",
  "temperature": 0.3,
  "account_username": "",
  "account_display_name": ""
}})",
                                         gateway.url()));

  test::put_file(file, R"({"pro_model": "p", "temperature": null})");
  EXPECT_EQ(app.call("llm_get_config")["pro_model"], "deepseek-v4.1-flash-1214");
  test::put_file(file, "\xFF");
  EXPECT_THAT(app.error("llm_get_config"), StartsWith("Failed to read LLM config: "));
}

TEST_F(Account, TheConnectionTestReportsModelsAndQuotaAndLearnsLimits) {
  EXPECT_EQ(app.call("llm_test_connection")["message"], "请填写 API Key 后再测试连接");
  sign_in();
  gateway.script({{.path = "/models", .body = R"({"data": [{"id": "o3", "context_length": 9000}, 5]})"},
                  {.path = "/subscription", .status = 404},
                  {.path = "/subscription", .body = R"({"hard_limit_usd": 20, "plan": {"title": "Lab"}})"},
                  {.path = "/usage", .body = R"({"total_usage": 1234})"}});
  const Json result =
      app.call("llm_test_connection", {{"config", R"({"api_key": "zlm****cdef", "fast_model": "o3"})"_json}});
  EXPECT_EQ(result["message"], "连接并推理测试成功（模型: o3，检测到 1 个可用模型）");
  EXPECT_EQ(result["quota_info"],
            R"({"hard_limit_usd": 20.0, "used_usd": 12.34, "remaining_usd": 7.66, "plan_label": "Lab"})"_json);
  EXPECT_EQ(gateway.requests("/usage").at(0).path, "/dashboard/billing/usage");
  EXPECT_EQ(sent("max_tokens"), "[64]"_json);
  EXPECT_EQ(app.call("llm_get_config")["model_context_limits"]["o3"], 9000);
}

TEST_F(Account, TheConnectionTestSaysWhatFailed) {
  const GatewayReply broken{.status = 500, .body = "down"};
  const std::pair<std::vector<GatewayReply>, const char*> cases[] = {
      {{{.path = "/models", .status = 401}}, "鉴权失败 (HTTP 401): 请检查 API Key 是否有效、未过期或分组已启用"},
      {{broken}, "网关模型列表可达，但推理接口失败 [模型: m] (HTTP 500): down"},
      {{{.path = "/models", .status = 500}, broken}, "推理连接失败 [模型: m] (HTTP 500): down"},
      {{{.body = R"({"error": "quota"})"}}, "推理接口返回错误 [模型: m]: quota"},
      {{{.text = " "}}, "推理接口返回空响应或无效结构 [模型: m]"},
  };
  for (const auto& [replies, message] : cases) {
    gateway.script(replies);
    const Json result = app.call("llm_test_connection", {{"config", R"({"api_key": "k", "fast_model": "m"})"_json}});
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["message"], message);
  }
}

}  // namespace
}  // namespace orvanta::llm
