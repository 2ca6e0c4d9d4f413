// The agent's settings as the page shows and edits them. It never sees a secret, only its masked form.
#pragma once

#include "commands/agent_settings/store.h"

namespace orvanta::agent_settings {

// Carries the settings to the page and its edits back. The view types pair each secret's masked
// text with a flag telling whether one is stored; the save types take typed text plus a flag that
// deletes. `build_mcp_settings_view` fills the former from the store, and `save_mcp_settings`
// consumes the latter.
struct CustomMcpView : CustomMcpEntry {
  bool has_secret = false;
  std::string secret_masked;
};
// `secret` is inherited and holds the real value in a built view, so it must stay out of this
// list.
ORVANTA_RECORD(CustomMcpView, snake_case, id, name, kind, enabled, url, header_name, command, has_secret, secret_masked)

struct ZelmarMcpSettingsView {
  bool asta_enabled;
  // A deployment constant, shown but not editable: the save input has no counterpart.
  std::string asta_url;
  bool asta_has_key;
  std::string asta_key_masked;
  bool s2_has_key;
  std::string s2_key_masked;
  std::vector<CustomMcpView> custom_mcps;
  std::optional<std::string> reviewer_model;
  std::optional<std::string> reviewer_base_url;
  bool reviewer_has_key;
  std::string reviewer_key_masked;
  std::optional<std::string> vision_model;
  std::optional<std::string> vision_base_url;
  bool vision_has_key;
  std::string vision_key_masked;
};
ORVANTA_RECORD(ZelmarMcpSettingsView, snake_case, asta_enabled, asta_url, asta_has_key, asta_key_masked, s2_has_key,
               s2_key_masked, custom_mcps, reviewer_model, reviewer_base_url, reviewer_has_key, reviewer_key_masked,
               vision_model, vision_base_url, vision_has_key, vision_key_masked)

struct CustomMcpSaveItem {
  // Reduced by `custom_mcp_name` before use, so the stored ID can differ from the typed one.
  std::string id;
  // When blank, the ID as typed takes its place.
  std::string name;
  // "local" in any letter case; any other text is stored as "remote".
  std::string kind;
  bool enabled = true;
  std::optional<std::string> url;
  std::optional<std::string> header_name;
  std::optional<std::vector<std::string>> command;
  std::optional<std::string> secret;
  // Takes precedence over `secret`, and may be left out, which means false.
  bool clear_secret = false;
};
ORVANTA_RECORD(CustomMcpSaveItem, snake_case, id, name, kind, enabled, url, header_name, command, secret,
               (clear_secret, or_default))

/// A secret that is absent, blank or masked stays as it is stored.
struct ZelmarMcpSaveInput {
  bool asta_enabled = false;
  std::optional<std::string> asta_api_key;
  bool clear_asta_key = false;
  std::optional<std::string> s2_api_key;
  bool clear_s2_key = false;
  // Replaces the stored list as a whole: a server missing here disappears from the settings file.
  std::vector<CustomMcpSaveItem> custom_mcps;
  std::optional<std::string> reviewer_model;
  std::optional<std::string> reviewer_base_url;
  std::optional<std::string> reviewer_api_key;
  bool clear_reviewer_key = false;
  std::optional<std::string> vision_model;
  std::optional<std::string> vision_base_url;
  std::optional<std::string> vision_api_key;
  bool clear_vision_key = false;
};
ORVANTA_RECORD(ZelmarMcpSaveInput, snake_case, asta_enabled, asta_api_key, (clear_asta_key, or_default), s2_api_key,
               (clear_s2_key, or_default), custom_mcps, reviewer_model, reviewer_base_url, reviewer_api_key,
               (clear_reviewer_key, or_default), vision_model, vision_base_url, vision_api_key,
               (clear_vision_key, or_default))

ZelmarMcpSettingsView build_mcp_settings_view();

/// Checks the whole form before it writes anything.
void save_mcp_settings(const ZelmarMcpSaveInput& input);

}  // namespace orvanta::agent_settings
