// The settings as the page shows and edits them. It never sees the key, only its masked form.
#pragma once

#include "commands/llm/config.h"
#include "commands/model_limits/model_limits.h"

namespace orvanta::llm {

/// What the page sends to save. Unlike `LlmConfig` it holds no account names and can ask to clear the key.
struct LlmSaveInput {
  /// Never saved: it only says whose learned model limits to forget.
  std::string base_url = deployment::gateway_url();
  std::string api_key;
  std::string fast_model{kDefaultChatModel};
  std::string pro_model{kDefaultChatModel};
  std::string embedding_model{kDefaultEmbeddingModel};
  float temperature = kDefaultTemperature;
  std::optional<bool> clear_api_key;
};
ORVANTA_RECORD(LlmSaveInput, or_default, base_url, api_key, fast_model, pro_model, embedding_model, temperature,
               clear_api_key)

struct LlmConfigView {
  std::string base_url;
  std::string api_key;
  std::string api_key_masked;
  bool has_api_key;
  std::string fast_model;
  std::string pro_model;
  std::string embedding_model;
  float temperature;
  uint64_t pro_context_limit;
  uint64_t fast_context_limit;
  model_limits::ContextLimits model_context_limits;
  std::string account_username;
  std::string account_display_name;
  bool is_official_session;
};
ORVANTA_RECORD(LlmConfigView, snake_case, base_url, api_key, api_key_masked, has_api_key, fast_model, pro_model,
               embedding_model, temperature, pro_context_limit, fast_context_limit, model_context_limits,
               account_username, account_display_name, is_official_session)

LlmConfigView build_llm_config_view(const LlmConfig& config);

LlmConfigView llm_get_config();
/// The stored token stays unless the form clears it or brings another session token.
LlmConfigView llm_save_config(const LlmSaveInput& input);

}  // namespace orvanta::llm
