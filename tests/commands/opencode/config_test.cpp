/*
 * Checks the configuration document that is built for the OpenCode agent: its models, agents,
 * permissions and tool servers. The document is built in memory from settings and compared as
 * JSON, with no agent running. Secrets are expected beside the document, which refers to them by
 * the names of environment variables. Learned model limits are the one state shared between tests,
 * so the test that adds them also removes them.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "commands/model_limits/model_limits.h"
#include "commands/opencode/config/document.h"
#include "shell/resources.h"
#include "support/checks.h"

namespace orvanta::opencode {
namespace {

constexpr const char* kGateway = "https://gateway.example/zelmar/v1";

// Holds the gateway, both models and the configuration folder fixed, so a difference between two
// documents comes from the settings or the shell switch.
AgentConfig config_for(agent_settings::ZelmarMcpConfig settings, bool allow_expert_bash = true) {
  return build_opencode_config(
      {.models = {.base_url = kGateway, .api_key = "zlm_token", .fast_model = "x/O3-mini", .pro_model = "gpt-4o"},
       .settings = std::move(settings),
       .config_dir = "/config",
       .allow_expert_bash = allow_expert_bash});
}

TEST(AgentConfig, ModelEntriesFollowTheLimits) {
  const Json document = config_for({}).document;
  // The raw string needs the delimiter `j`, because names such as "Velmora Pro (gpt-4o)" contain
  // the two characters that would end a plain one.
  EXPECT_EQ(document["provider"]["nerith-custom"]["models"], R"j({
      "gpt-4o": {"name": "Velmora Pro (gpt-4o)", "limit": {"context": 128000, "input": 121344, "output": 16384},
                 "modalities": {"input": ["text", "image"], "output": ["text"]}},
      "x/O3-mini": {"name": "Velmora Fast (x/O3-mini)", "limit": {"context": 200000, "input": 176000, "output": 65536},
                    "modalities": {"input": ["text"], "output": ["text"]}}})j"_json);
  EXPECT_EQ(document["compaction"]["preserve_recent_tokens"], 10496);

  // A listing from the gateway overrides the built-in limit of a model. With a context of 8192
  // tokens instead of 128000, the amount kept at compaction falls from 10496 to 4000.
  model_limits::learn_model_limits_from_listing(kGateway,
                                                R"({"data": [{"id": "gpt-4o", "context_length": 8192}]})"_json);
  EXPECT_EQ(config_for({}).document["compaction"]["preserve_recent_tokens"], 4000);
  // Limits are remembered by gateway address outside the document, so leaving them would change
  // the numbers for later tests in the same process.
  model_limits::forget_learned_model_limits(kGateway);
}

TEST(AgentConfig, EveryAgentHasAPromptAndOnlyFiveFollowTheShellSwitch) {
  const Json on = config_for({}, true).document["agent"], off = config_for({}, false).document["agent"];
  ASSERT_EQ(on.members().size(), 17);
  std::vector<std::string> changes;
  for (const auto& [name, agent] : on.members()) {
    // An agent refers to a prompt file exactly when one is embedded under its name; the others
    // must carry their prompt as text.
    const bool has_file = find_embedded(resource_files(), fmt::format("agent/prompts/{}.md", name)).has_value();
    EXPECT_EQ(agent["prompt"].text().starts_with("{file:"), has_file) << name;
    const std::string& before = off[name]["permission"]["bash"].text();
    // Whole agents are compared, so a change outside the shell permission would put an agent on
    // the list too. An entry reads "name off>on".
    if (agent != off[name]) changes.push_back(name + " " + before + ">" + agent["permission"]["bash"].text());
  }
  EXPECT_EQ(join(changes, ", "),
            "data-plotter ask>allow, paper-build ask>allow, paper-plan deny>allow, rebuttal-agent deny>ask, "
            "writing-copilot deny>ask");
  // The folder given as `config_dir` becomes part of the pattern. The references may be read from
  // there, while the expectation below denies edits to them.
  EXPECT_EQ(on["visual-critic"]["permission"]["external_directory"]["/config/skills/tikz-precision/references/*"],
            "allow");
  EXPECT_EQ(on["writing-copilot"]["permission"]["edit"]["*/skills/tikz-precision/references/*"], "deny");
}

TEST(AgentConfig, TheAccountsTokenGoesOnlyToTheMainGateway) {
  // The same host and port as the gateway get the reference to the token, whatever the path.
  // Another port does not, nor does the third address, where the text before the `@` is a user
  // name and the host is `elsewhere.example`. Plain http is accepted for the loopback address, but
  // not for another host, where no key is set.
  const std::pair<const char*, std::string_view> cases[] = {
      {"https://gateway.example/other/v1", "{env:NERITH_LLM_API_KEY}"},
      {"https://gateway.example:8443/v1", deployment::kPlaceholderApiKey},
      {"https://gateway.example@elsewhere.example/v1", deployment::kPlaceholderApiKey},
      {"http://[::1]:8080/v1", deployment::kPlaceholderApiKey},
      {"http://elsewhere.example/v1", ""},
  };
  for (const auto& [url, key] : cases) {
    const Json document = config_for({.vision_model = "eye", .vision_base_url = url}).document;
    // An address that cannot be used leaves the vision model out, and the agent that needs it
    // falls back to the main model.
    EXPECT_EQ(document["provider"]["nerith-vision"]["options"]["apiKey"].text(), key) << url;
    EXPECT_EQ(document["agent"]["ppt-visual-critic"]["model"],
              key.empty() ? "nerith-custom/gpt-4o" : "nerith-vision/eye");
  }
}

TEST(AgentConfig, OnlyUsableServersAreOfferedAndTheirSecretsOnlyByName) {
  const AgentConfig config =
      config_for({.asta_enabled = true,
                  .custom_mcps = {{.id = "off", .enabled = false, .url = "https://a.example", .secret = "unused"},
                                  {.id = "My Lab", .url = " http://localhost:9/mcp ", .secret = " s1 "},
                                  {.id = "key", .url = "https://b.example", .header_name = "X-Key", .secret = "s2"},
                                  {.id = "NERITH", .url = "https://c.example"},
                                  {.id = "plain", .url = "http://localhost.example"},
                                  {.id = "tool", .kind = "LOCAL", .command = {{"run", "--stdio"}}}},
                  .asta_api_key = "s0"});
  Json servers = config.document["mcp"];
  EXPECT_EQ(servers["nerith"]["headers"]["Authorization"], "Bearer {env:NERITH_MCP_TOKEN}");
  EXPECT_EQ(servers["asta"]["headers"]["x-api-key"], "{env:NERITH_ASTA_API_KEY}");
  EXPECT_EQ(servers["tool"]["environment"]["NERITH_ASTA_API_KEY"], "");
  // What is covered above is taken out, so that the rest can be compared whole. This also proves
  // that "off", "NERITH" and "plain" are absent.
  servers.slot("tool").erase("environment");
  servers.erase("nerith");
  servers.erase("asta");
  EXPECT_EQ(servers, R"({
      "my_lab": {"type": "remote", "enabled": true, "url": "http://localhost:9/mcp",
                 "headers": {"Authorization": "Bearer {env:NERITH_CUSTOM_MCP_KEY_1}"}},
      "key": {"type": "remote", "enabled": true, "url": "https://b.example",
              "headers": {"X-Key": "{env:NERITH_CUSTOM_MCP_KEY_2}"}},
      "tool": {"type": "local", "enabled": true, "command": ["run", "--stdio"]}})"_json);
  // The number in a variable's name is the server's position in the settings, counted from 0 with
  // disabled ones included. "My Lab" is second and so has 1, and its secret is trimmed; "off" has
  // 0, which is never handed out.
  EXPECT_EQ(config.secrets.at("NERITH_CUSTOM_MCP_KEY_1"), "s1");
  EXPECT_FALSE(config.secrets.contains("NERITH_CUSTOM_MCP_KEY_0"));
}

}  // namespace
}  // namespace orvanta::opencode
