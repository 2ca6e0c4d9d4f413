/*
 * Loads and saves the settings, keeping the token apart from the file. Reading always passes
 * through read_config_file, which corrects the gateway address and the model names; the key is
 * then taken from the credential store. Loading and writing share one recursive lock.
 */
#include "commands/llm/config.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "platform/credentials.h"
#include "platform/folders.h"

namespace orvanta::llm {

// Kept out of the header, so that no other code can write the key out by accident.
ORVANTA_RECORD(LlmConfig, or_default, base_url, api_key, fast_model, pro_model, embedding_model, temperature,
               account_username, account_display_name)

namespace {

const std::string kKeyAccount = "llm_api_key";
constexpr std::string_view kRetiredModels[] = {"deepseek-chat", "deepseek-reasoner"};

Path llm_config_path() { return attempt("Failed to resolve app config dir: ", app_config_dir) / "llm_config.json"; }

// A missing file and one that does not parse both give defaults, but a file that exists and cannot
// be read throws.
LlmConfig read_config_file() {
  const Path path = llm_config_path();
  if (!path_exists(path)) return {};
  const std::string text = attempt("Failed to read LLM config: ", [&] { return read_text(path); });
  LlmConfig config = if_possible([&] { return parse_stored<LlmConfig>(text); }).value_or(LlmConfig{});
  config.base_url = deployment::gateway_url();
  config.fast_model = normalize_model_name(config.fast_model);
  config.pro_model = normalize_model_name(config.pro_model);
  return config;
}

}  // namespace

LlmConfig load_llm_config() {
  const auto lock = lock_llm_settings();
  LlmConfig config = read_config_file();
  // The order matters: the token is stored first and the file rewritten without it afterwards. If
  // storing fails, the file still holds the token and the next load tries again.
  if (is_session_token(config.api_key)) {
    config.api_key = trimmed(config.api_key);
    store_llm_api_key(config.api_key);
    write_llm_config(config);
  } else {
    // Whatever else the file has as a key is ignored.
    config.api_key = read_llm_api_key();
  }
  return config;
}

// Hides failures of the credential store as well as those of the file.
LlmConfig load_llm_config_or_default() { return if_possible(load_llm_config).value_or(LlmConfig{}); }

// Neither touches the credential store nor moves a token found in the file.
LlmConfig read_persisted_llm_config() {
  LlmConfig config = if_possible(read_config_file).value_or(LlmConfig{});
  config.api_key.clear();
  return config;
}

void write_llm_config(const LlmConfig& config) {
  // The key is erased from this copy, so the caller's `config` keeps it.
  Json persisted = config;
  persisted.erase("api_key");
  persisted.set("base_url", deployment::gateway_url());
  const Path path = llm_config_path();
  const auto lock = lock_llm_settings();
  attempt("Failed to create config dir: ", [&] { create_dirs(path.parent_path()); });
  attempt("Failed to save LLM config: ", [&] { fs::write_file_atomic(path, persisted.dump_pretty()); });
}

// Recursive, because load_llm_config holds it while calling write_llm_config, which takes it
// again.
std::unique_lock<std::recursive_mutex> lock_llm_settings() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

// A stored value that is no session token reads as signed out, and is not deleted.
std::string read_llm_api_key() {
  const auto key = attempt("Failed to read API key from keyring: ", [] { return read_secret(kKeyAccount); });
  return key && is_session_token(*key) ? *key : "";
}

void store_llm_api_key(const std::string& key) {
  attempt("Failed to store API key in keyring: ", [&] { store_secret(kKeyAccount, key); });
}

void delete_llm_api_key() {
  attempt("Failed to delete API key from keyring: ", [] { delete_secret(kKeyAccount); });
}

bool is_session_token(std::string_view key) {
  return trim(key).starts_with(deployment::kSessionTokenPrefix) && !is_masked(key);
}

// For example, " deepseek-chat " is trimmed, found among the retired names and replaced, while an
// unknown name is kept.
std::string normalize_model_name(std::string_view name) {
  name = trim(name);
  return std::string(name.empty() || is_one_of(name, kRetiredModels) ? kDefaultChatModel : name);
}

}  // namespace orvanta::llm
