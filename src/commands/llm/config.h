// The language-model settings. They live in llm_config.json, except for the account's session token, which only the
// credential store holds. Nothing is cached, so a save or a sign-in is seen by the very next call.
#pragma once

#include <mutex>
#include <string>

#include "base/deployment.h"
#include "base/record.h"

namespace orvanta::llm {

inline constexpr std::string_view kDefaultChatModel = "deepseek-v4.1-flash-1214";
inline constexpr std::string_view kDefaultEmbeddingModel = "text-embedding-3-small";
inline constexpr float kDefaultTemperature = 0.3f;

/// A value-initialised one holds the defaults.
struct LlmConfig {
  /// Always the deployment's gateway, whatever the file says.
  std::string base_url = deployment::gateway_url();
  /// The session token; empty when signed out.
  std::string api_key;
  std::string fast_model{kDefaultChatModel};
  std::string pro_model{kDefaultChatModel};
  std::string embedding_model{kDefaultEmbeddingModel};
  float temperature = kDefaultTemperature;
  std::string account_username;
  std::string account_display_name;
};

/// A damaged file counts as absent. A token found in the file is moved to the credential store.
LlmConfig load_llm_config();
/// For callers that carry on without the user's settings.
LlmConfig load_llm_config_or_default();
/// The file alone, without the key; the defaults when it cannot be read.
LlmConfig read_persisted_llm_config();
/// Writes all but the key.
void write_llm_config(const LlmConfig& config);

/// Hold this from reading the settings to writing them back. Loading and writing may be called under it.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lock_llm_settings();

/// Empty unless the stored key is a session token.
std::string read_llm_api_key();
void store_llm_api_key(const std::string& key);
void delete_llm_api_key();

/// The masked form of a token is none.
bool is_session_token(std::string_view key);

/// Trims, and replaces a blank or retired name by the default model.
std::string normalize_model_name(std::string_view name);

}  // namespace orvanta::llm
