#include "commands/llm/settings/form.h"

#include "base/text.h"
#include "platform/credentials.h"

namespace orvanta::llm {
namespace {

/// Brings the credential store in line with the form, and returns the key now in force.
std::string save_key(const LlmSaveInput& input) {
  if (input.clear_api_key == true) {
    delete_llm_api_key();
    return "";
  }
  if (!is_session_token(input.api_key)) return read_llm_api_key();
  store_llm_api_key(trimmed(input.api_key));
  return trimmed(input.api_key);
}

}  // namespace

LlmConfigView build_llm_config_view(const LlmConfig& config) {
  const auto window = [&](const std::string& model) {
    return model_limits::lookup_model_limits(config.base_url, model).context_window;
  };
  const std::string mask = mask_secret(config.api_key, 3);
  return {.base_url = config.base_url,
          .api_key = mask,
          .api_key_masked = mask,
          .has_api_key = !mask.empty(),
          .fast_model = config.fast_model,
          .pro_model = config.pro_model,
          .embedding_model = config.embedding_model,
          .temperature = config.temperature,
          .pro_context_limit = window(config.pro_model),
          .fast_context_limit = window(config.fast_model),
          .model_context_limits =
              model_limits::model_context_limits_for(config.base_url, {config.pro_model, config.fast_model}),
          .account_username = config.account_username,
          .account_display_name = config.account_display_name,
          .is_official_session = !mask.empty()};
}

LlmConfigView llm_get_config() { return build_llm_config_view(load_llm_config()); }

LlmConfigView llm_save_config(const LlmSaveInput& input) {
  model_limits::forget_learned_model_limits(input.base_url);
  const auto lock = lock_llm_settings();
  LlmConfig config{.api_key = save_key(input),
                   .fast_model = normalize_model_name(input.fast_model),
                   .pro_model = normalize_model_name(input.pro_model),
                   .embedding_model = non_blank(input.embedding_model).value_or(std::string(kDefaultEmbeddingModel)),
                   .temperature = input.temperature};
  if (!config.api_key.empty()) {
    const LlmConfig saved = read_persisted_llm_config();
    config.account_username = saved.account_username;
    config.account_display_name = saved.account_display_name;
  }
  write_llm_config(config);
  return build_llm_config_view(config);
}

}  // namespace orvanta::llm
