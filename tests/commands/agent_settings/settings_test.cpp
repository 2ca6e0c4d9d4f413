/*
 * Drives the agent settings with forms written as JSON: save one, then look at the view built
 * afterwards, at the loaded settings or at the file itself. Secrets belong in the keyring and
 * never in `zelmar_mcp_config.json`, so both places are checked, also after a save that was
 * refused. A test that needs a keyring sets up an empty one before it saves.
 */
#include <gmock/gmock.h>

#include "commands/agent_settings/form.h"
#include "platform/folders.h"
#include "support/checks.h"
#include "support/keyring.h"
#include "support/profile.h"

namespace orvanta::agent_settings {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class AgentSettings : public ::testing::Test {
 protected:
  static Json save(Json form) {
    if (!form.contains("custom_mcps")) form.set("custom_mcps", Json::array());
    form.set("asta_enabled", true);
    save_mcp_settings(form.get<ZelmarMcpSaveInput>());
    return build_mcp_settings_view();
  }

  // Must stay above `file`: members are initialised in this order, and `file` asks for the config
  // folder of this profile.
  test::TempProfile profile;
  const Path file = app_config_dir() / "zelmar_mcp_config.json";
};

TEST_F(AgentSettings, SecretsStayInTheKeyringUntilTheyAreCleared) {
  test::use_empty_keyring();
  const Json view = save(R"({"s2_api_key": " 一二三四secret五六七八 ", "asta_api_key": "secret", "custom_mcps": [
      {"id": "Nerith", "name": "", "kind": "remote", "enabled": true},
      {"id": "My Server", "name": " ", "kind": "Local", "enabled": true, "url": " ", "command": [], "secret": "my-secret-1"}
  ]})"_json);
  // Masks count characters, not bytes: four at each end stay, and the 6-character `secret` shows
  // none. The spaces around the key are gone.
  EXPECT_EQ(view["s2_key_masked"], "一二三四****五六七八");
  EXPECT_EQ(view["asta_key_masked"], "****");
  EXPECT_EQ(view["custom_mcps"], R"([{"id": "my_server", "name": "My Server", "kind": "local", "enabled": true,
      "url": null, "header_name": null, "command": null, "has_secret": true, "secret_masked": "my-s****et-1"}])"_json);
  EXPECT_THAT(read_text(file), Not(HasSubstr("secret")));

  save(R"({"s2_api_key": "一二三四****五六七八", "asta_api_key": "ignored", "clear_asta_key": true})"_json);
  // The mask sent back leaves the stored key alone, and the clear flag outweighs a key in the same
  // form.
  EXPECT_EQ(load_mcp_settings().s2_api_key, "一二三四secret五六七八");
  EXPECT_EQ(load_mcp_settings().asta_api_key, std::nullopt);
}

TEST_F(AgentSettings, ARefusedFormWritesNothing) {
  test::use_empty_keyring();
  // The first host only begins with `localhost`; in the second, `localhost:80` is the user part
  // before `@`. Both `a b` and `A.B` become `a_b`.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"reviewer_base_url": "http://localhost.example.org"})", "跨模型审稿 Base URL 仅支持"},
      {R"({"vision_base_url": "http://localhost:80@example.org/v1"})", "独立视觉模型 Base URL 仅支持"},
      {R"({"custom_mcps": [{"id": "a b", "name": "", "kind": "", "enabled": true},
                           {"id": "A.B", "name": "", "kind": "", "enabled": true}]})",
       "自定义 MCP 服务 ID 重复: a_b"},
  };
  for (const auto& [text, message] : cases) {
    Json form = Json::parse(text);
    // A key in each form shows that the checks run before the keyring is written.
    form.set("s2_api_key", "key");
    EXPECT_THAT(test::error_of([&] { save(form); }), StartsWith(message));
  }
  EXPECT_FALSE(path_exists(file));
  EXPECT_FALSE(load_mcp_settings().s2_api_key);
}

TEST_F(AgentSettings, WithoutAKeyringASecretIsRefusedAndNotWrittenElsewhere) {
  // An earlier test's keyring stays on GLib's bus until the process ends, so this runs in a fresh copy of the program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures inside the child do not reach the parent, so its exit code carries them.
  EXPECT_EXIT(
      {
        EXPECT_THAT(test::error_of([] { save(R"({"s2_api_key": "key"})"_json); }), StartsWith("Keyring 写入失败: "));
        EXPECT_FALSE(path_exists(file));
        std::exit(HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(AgentSettings, MissingKeysTakeDefaultsAndOneBadValueDiscardsTheFile) {
  test::put_file(file, R"({"reviewer_model": "  ", "custom_mcps": [{"id": "a"}, {"id": "b", "header_name": null}]})");
  const ZelmarMcpConfig settings = load_mcp_settings();
  ASSERT_EQ(settings.custom_mcps.size(), 2);
  EXPECT_EQ(settings.custom_mcps[0].header_name, "Authorization");
  EXPECT_EQ(settings.custom_mcps[1].header_name, std::nullopt);
  EXPECT_EQ(settings.reviewer_model, std::nullopt);

  // `"yes"` is no boolean, so even the valid `asta_enabled` is lost.
  test::put_file(file, R"({"asta_enabled": true, "custom_mcps": [{"enabled": "yes"}]})");
  EXPECT_FALSE(load_mcp_settings().asta_enabled);
}

}  // namespace
}  // namespace orvanta::agent_settings
