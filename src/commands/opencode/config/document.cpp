/*
 * Builds the agent's configuration document together with the secrets it refers to. Keys and
 * tokens do not enter the document: each goes into `config.secrets` under a variable name, and the
 * document holds an {env:NAME} reference. The base document comes first, with the roster, the MCP
 * servers and the main provider; the reviewer and vision models are then added to its provider and
 * agent sections. Local MCP servers get their environment last, as it is made from the complete
 * set of secrets.
 */
#include "commands/opencode/config/document.h"

#include "base/text.h"
#include "base/url.h"
#include "commands/model_limits/model_limits.h"
#include "commands/opencode/config/roster.h"

namespace orvanta::opencode {
namespace {

using agent_settings::CustomMcpEntry;
using model_limits::lookup_model_limits;
using model_limits::ModelLimits;

// Matched as parts of the model's look-up key. A model that contains none of them is taken to
// accept images.
constexpr std::string_view kTextOnlyModelMarkers[] = {
    "deepseek-chat",  "deepseek-reasoner", "deepseek-r1", "deepseek-v3",
    "deepseek-coder", "o1-mini",           "o3-mini",     "qwq-32b"};

/// Keeps the value for the agent's environment, and returns what stands for it in the document.
std::string secret_reference(AgentConfig& config, const std::string& variable, std::string_view value) {
  // The agent pastes the value into the document's text, where a bare quote or backslash would break the JSON.
  const std::string quoted = Json(trim(value)).dump();
  // Dumping a string escapes it and adds a quote at each end, and the substring drops those two:
  // the value a"b is kept as a\"b.
  config.secrets[variable] = quoted.substr(1, quoted.size() - 2);
  // Doubled braces print as single ones, giving for example {env:NERITH_MCP_TOKEN}.
  return fmt::format("{{env:{}}}", variable);
}

// Models

/// How much conversation the agent keeps before it compacts.
uint64_t input_token_budget(ModelLimits limits) {
  const uint64_t window = limits.context_window;
  if (window >= 1'000'000) return 350'000;
  // A window of 400,000 gives 260,000; the cap of 340,000 takes effect a little above 523,000. The
  // cap keeps this step below the 350,000 of the largest windows.
  if (window >= 400'000) return std::min<uint64_t>(window * 65 / 100, 340'000);
  if (window >= 200'000) return window * 78 / 100;
  // Smaller windows set aside 18 percent or the output limit, counted up to 24,000, whichever is
  // more. A window of 128,000 with 8,192 of output reserves 23,040 and leaves 104,960.
  const uint64_t reserve = std::max(window * 18 / 100, std::min<uint64_t>(limits.max_output, 24'000));
  // The inner minimum keeps the unsigned subtraction from wrapping. At least half the window is
  // left: 32,000 with a reserve of 24,000 gives 16,000, not 8,000.
  return std::max(window - std::min(reserve, window), window / 2);
}

Json build_model_entry(std::string_view role, std::string_view model, std::string_view base_url,
                       bool assume_image_input = false) {
  const ModelLimits limits = lookup_model_limits(base_url, model);
  // The input limit is the budget plus room for an answer of up to 20,000, but never more than the
  // window. The 128,000 window above, with 8,192 of output, gets 113,152.
  const uint64_t input =
      std::min(limits.context_window, input_token_budget(limits) + std::min<uint64_t>(limits.max_output, 20'000));
  Json modalities = Json::object({{"input", Json::array({"text"})}, {"output", Json::array({"text"})}});
  // `assume_image_input` overrides the list of text-only names, for a model chosen expressly to
  // look at images.
  if (assume_image_input || !contains_any(model_limits::model_lookup_key(model), kTextOnlyModelMarkers)) {
    modalities.slot("input").push_back("image");
  }
  return Json::object(
      {{"name", fmt::format("{} ({})", role, model)},
       {"limit", Json::object({{"context", limits.context_window}, {"input", input}, {"output", limits.max_output}})},
       {"modalities", modalities}});
}

// `api_key` is written into the document as it comes, so callers pass a reference or the
// placeholder, not a real key.
Json provider(std::string_view name, std::string_view base_url, std::string_view api_key) {
  return Json::object({{"name", name},
                       {"npm", "@ai-sdk/openai-compatible"},
                       {"options", Json::object({{"baseURL", base_url}, {"apiKey", api_key}})}});
}

Json main_provider(AgentConfig& config, const llm::LlmConfig& models) {
  // A blank key is replaced before it is stored, so NERITH_LLM_API_KEY always has an entry that
  // other providers can refer to.
  const std::string_view key = is_blank(models.api_key) ? deployment::kPlaceholderApiKey : models.api_key;
  Json entry = provider("Velmora Zelmar LLM", models.base_url, secret_reference(config, "NERITH_LLM_API_KEY", key));
  entry.slot("options").set("chunkTimeout", 240'000);
  entry.slot("options").set("headerTimeout", 180'000);
  entry.slot("options").set("timeout", 600'000);
  entry.slot("models").set(models.fast_model, build_model_entry("Velmora Fast", models.fast_model, models.base_url));
  entry.slot("models").set(models.pro_model, build_model_entry("Velmora Pro", models.pro_model, models.base_url));
  return entry;
}

Json compaction(const llm::LlmConfig& models) {
  // The budget is that of the pro model. A tenth of it is preserved, 10,496 for a budget of
  // 104,960, and the floor of 4,000 takes over for budgets under 40,000.
  const uint64_t budget = input_token_budget(lookup_model_limits(models.base_url, models.pro_model));
  return Json::object({{"auto", true},
                       {"preserve_recent_tokens", std::max<uint64_t>(4000, budget / 10)},
                       {"prune", false},
                       {"tail_turns", 3}});
}

// The reviewer and the vision model

struct AuxiliaryModel {
  // Used only when the model has a URL or a key of its own; otherwise it is listed under the main
  // provider.
  const char* provider_id;
  const char* display_name;
  const char* key_variable;
  // The roster's agents that are switched to this model.
  std::vector<const char*> agents;
  bool sees_images;
  // Without `model` the whole entry is ignored, even if a URL or key is set.
  std::optional<std::string> model, base_url, api_key;
};

// Compares origins, so paths may differ. A URL that does not parse matches nothing, not even
// itself.
bool has_same_origin(std::string_view a, std::string_view b) {
  const auto first = Url::try_parse(a), second = Url::try_parse(b);
  return first && second && first->origin() == second->origin();
}

// Picks the key in three steps: the model's own, the main key when the URL has the main gateway's
// origin, or else the placeholder. `base_url` is read unchecked, so without a key of its own the
// model must have a URL; the caller ensures this by calling only when one of the two is set.
std::string auxiliary_key(AgentConfig& config, const AuxiliaryModel& auxiliary, std::string_view main_url) {
  if (auxiliary.api_key) return secret_reference(config, auxiliary.key_variable, *auxiliary.api_key);
  // The account's token is for the main gateway alone.
  if (has_same_origin(*auxiliary.base_url, main_url)) return "{env:NERITH_LLM_API_KEY}";
  return std::string(deployment::kPlaceholderApiKey);
}

void add_auxiliary_model(AgentConfig& config, const AuxiliaryModel& auxiliary, const std::string& main_url) {
  // A URL that is not allowed drops the model altogether, and its agents keep the model the roster
  // gave them; it does not fall back to the main gateway.
  if (!auxiliary.model || (auxiliary.base_url && !agent_settings::is_allowed_base_url(*auxiliary.base_url))) return;
  const std::string model = trimmed(*auxiliary.model);
  // A model with a key but no URL uses the main gateway's address with its own key.
  const std::string url = non_blank(auxiliary.base_url).value_or(main_url);
  const bool has_own_provider = auxiliary.base_url || auxiliary.api_key;
  const std::string_view provider_id = has_own_provider ? auxiliary.provider_id : kProviderId;

  Json& host = config.document.slot("provider").slot(provider_id);
  if (has_own_provider) host = provider(auxiliary.display_name, url, auxiliary_key(config, auxiliary, main_url));
  // On the main provider, a reviewer that is also the pro or fast model keeps the entry already
  // there. A vision model is written in any case, so that its entry declares image input.
  if (auxiliary.sees_images || !host["models"].contains(model)) {
    host.slot("models").set(model, build_model_entry(auxiliary.display_name, model, url, auxiliary.sees_images));
  }
  for (const char* agent : auxiliary.agents) {
    config.document.slot("agent").slot(agent).set("model", model_reference(model, provider_id));
  }
}

void add_auxiliary_models(AgentConfig& config, const agent_settings::ZelmarMcpConfig& settings,
                          const std::string& main_url) {
  // The values are matched by position to the fields of AuxiliaryModel. The last three share one
  // type, so swapping two of them would still compile.
  const AuxiliaryModel auxiliaries[] = {{"nerith-reviewer",
                                         "Nerith Reviewer",
                                         "NERITH_REVIEWER_API_KEY",
                                         {"integrity-auditor"},
                                         false,
                                         settings.reviewer_model,
                                         settings.reviewer_base_url,
                                         settings.reviewer_api_key},
                                        {"nerith-vision",
                                         "Nerith Vision",
                                         "NERITH_VISION_API_KEY",
                                         {"visual-critic", "ppt-visual-critic"},
                                         true,
                                         settings.vision_model,
                                         settings.vision_base_url,
                                         settings.vision_api_key}};
  for (const AuxiliaryModel& auxiliary : auxiliaries) add_auxiliary_model(config, auxiliary, main_url);
}

// MCP servers

Json remote_server(std::string_view url) { return Json::object({{"type", "remote"}, {"url", url}, {"enabled", true}}); }

Json tool_server(AgentConfig& config, const AgentConfigInputs& inputs) {
  Json entry = remote_server(inputs.tool_server_url);
  // The header carries only the reference; the token itself goes into the secrets.
  const std::string token = secret_reference(config, "NERITH_MCP_TOKEN", inputs.tool_server_token);
  entry.slot("headers").set("Authorization", "Bearer " + token);
  entry.set("timeout", 90'000);
  return entry;
}

/// Nothing for a server that is not set up well enough to be used.
std::optional<Json> custom_server(AgentConfig& config, const CustomMcpEntry& server, size_t position) {
  // A local server needs a command that is not empty. Without one it falls through to the checks
  // below, which accept only "remote", and is left out.
  if (equals_ignore_ascii_case(server.kind, "local") && server.command && !server.command->empty()) {
    return Json::object({{"type", "local"}, {"command", server.command}, {"enabled", true}});
  }
  const std::string url = trimmed(server.url.value_or(""));
  // On top of the general rule, a plain http URL whose host is in brackets, as IPv6 addresses are
  // written, is refused.
  const bool is_allowed = agent_settings::is_allowed_base_url(url) && !url.starts_with("http://[");
  if (!equals_ignore_ascii_case(server.kind, "remote") || !is_allowed) return std::nullopt;
  Json entry = remote_server(url);
  if (const auto secret = non_blank(server.secret)) {
    const std::string header = non_blank(server.header_name).value_or("Authorization");
    // The scheme is added only for the Authorization header and only if the secret lacks it: "abc"
    // is sent as "Bearer abc", "bearer abc" stays as it is, and other headers get the bare secret.
    const bool lacks_scheme = ascii_lower(header) == "authorization" && !ascii_lower(*secret).starts_with("bearer ");
    // The position in the settings list makes the variable's name unique, so two servers cannot
    // overwrite each other's secret.
    const std::string value = secret_reference(config, fmt::format("NERITH_CUSTOM_MCP_KEY_{}", position), *secret);
    entry.slot("headers").set(header, lacks_scheme ? "Bearer " + value : value);
  }
  return entry;
}

Json mcp_servers(AgentConfig& config, const AgentConfigInputs& inputs) {
  const agent_settings::ZelmarMcpConfig& settings = inputs.settings;
  Json servers = Json::object({{std::string(kToolServerName), tool_server(config, inputs)}});
  // Both the switch and a key are needed; either alone leaves the server out.
  if (settings.asta_enabled && settings.asta_api_key) {
    Json& asta = servers.slot("asta") = remote_server(deployment::kAstaMcpUrl);
    asta.slot("headers").set("x-api-key", secret_reference(config, "NERITH_ASTA_API_KEY", *settings.asta_api_key));
  }
  // Positions count disabled and unusable servers too, so the variable numbers may have gaps.
  for (size_t position = 0; position < settings.custom_mcps.size(); ++position) {
    const CustomMcpEntry& server = settings.custom_mcps[position];
    const auto name = agent_settings::custom_mcp_name(server.id);
    if (!server.enabled || !name) continue;
    if (auto entry = custom_server(config, server, position)) servers.set(*name, std::move(*entry));
  }
  return servers;
}

/// Comes last, when all the secrets are known.
void set_environment_of_local_servers(AgentConfig& config) {
  // The loop works on a copy because it writes into the same section of the document.
  const Json servers = config.document["mcp"];
  for (const auto& [name, server] : servers.members()) {
    if (server["type"] != "local") continue;
    config.document.slot("mcp").slot(name).set("environment", user_environment(config.secrets));
  }
}

}  // namespace

// The provider comes first in the result although it is the second parameter: "provider/model".
std::string model_reference(std::string_view model, std::string_view provider) {
  return fmt::format("{}/{}", provider, model);
}

AgentConfig build_opencode_config(const AgentConfigInputs& inputs) {
  const std::string pro = model_reference(inputs.models.pro_model);
  const std::string fast = model_reference(inputs.models.fast_model);
  AgentConfig config;
  // mcp_servers and main_provider add to `config.secrets` while this value is being built. They
  // must not write to `config.document`, since the assignment replaces it afterwards.
  config.document = Json::object({
      {"$schema", deployment::kAgentConfigSchemaUrl},
      {"agent", build_roster(pro, fast, inputs.allow_expert_bash, inputs.config_dir / "skills")},
      {"compaction", compaction(inputs.models)},
      {"mcp", mcp_servers(config, inputs)},
      {"model", pro},
      {"provider", Json::object({{std::string(kProviderId), main_provider(config, inputs.models)}})},
      {"small_model", fast},
  });
  // Needs the provider and agent sections from above, because it adds to the one and overrides
  // models in the other. It also adds secrets, so it has to come before the environments are set.
  add_auxiliary_models(config, inputs.settings, inputs.models.base_url);
  set_environment_of_local_servers(config);
  return config;
}

}  // namespace orvanta::opencode
