// What the user adds to the agent: outside MCP services, a Semantic Scholar key, and reviewer and vision models.
// zelmar_mcp_config.json holds all but the secrets, each of which has its own account in the credential store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvanta::agent_settings {

inline constexpr std::string_view kAstaKeyAccount = "mcp_asta_api_key";
inline constexpr std::string_view kS2KeyAccount = "mcp_s2_api_key";
inline constexpr std::string_view kReviewerKeyAccount = "mcp_reviewer_api_key";
inline constexpr std::string_view kVisionKeyAccount = "mcp_vision_api_key";

struct CustomMcpEntry {
  std::string id;
  std::string name;
  /// "local" or "remote".
  std::string kind = "remote";
  bool enabled = true;
  std::optional<std::string> url;
  std::optional<std::string> header_name = "Authorization";
  std::optional<std::vector<std::string>> command;
  std::optional<std::string> secret;
};

/// No secret, model or base URL in it is blank.
struct ZelmarMcpConfig {
  bool asta_enabled = false;
  std::vector<CustomMcpEntry> custom_mcps;
  std::optional<std::string> reviewer_model;
  std::optional<std::string> reviewer_base_url;
  std::optional<std::string> vision_model;
  std::optional<std::string> vision_base_url;

  std::optional<std::string> asta_api_key;
  std::optional<std::string> s2_api_key;
  std::optional<std::string> reviewer_api_key;
  std::optional<std::string> vision_api_key;
};

/// Never fails: a damaged file counts as absent, and so does a secret that cannot be read.
ZelmarMcpConfig load_mcp_settings();
/// Writes all but the secrets.
void write_mcp_settings_file(const ZelmarMcpConfig& settings);

std::optional<std::string> read_mcp_secret(std::string_view account);
/// A blank value deletes the secret.
void write_mcp_secret(std::string_view account, std::string_view value);
std::string custom_mcp_account(std::string_view id);

/// A server's name in the agent's configuration; nothing when that would be the name of a built-in one.
std::optional<std::string> custom_mcp_name(std::string_view id);
/// HTTPS, or HTTP on this machine.
bool is_allowed_base_url(std::string_view url);

}  // namespace orvanta::agent_settings
