/*
 * Loads and writes the agent settings, split between a JSON file and the credential store. Loading
 * reads the file, then adds each secret from its own account; writing leaves the two halves to
 * separate calls, so a caller that changes both must make both. The ID rules here tie a server in
 * the file to its secret.
 */
#include "commands/agent_settings/store.h"

#include "base/files.h"
#include "base/text.h"
#include "base/url.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/workspace.h"
#include "platform/credentials.h"
#include "platform/folders.h"

namespace orvanta::agent_settings {

// The form of the file, which leaves the secrets out.
ORVANTA_RECORD(CustomMcpEntry, or_default, id, name, kind, enabled, url, header_name, command)
ORVANTA_RECORD(ZelmarMcpConfig, or_default, asta_enabled, custom_mcps, reviewer_model, reviewer_base_url, vision_model,
               vision_base_url)

namespace {

Path mcp_settings_path() { return attempt("无法获取应用配置目录: ", app_config_dir) / "zelmar_mcp_config.json"; }

// Throws on a missing or malformed file; `load_mcp_settings` turns that into defaults.
ZelmarMcpConfig read_settings_file() { return parse_stored<ZelmarMcpConfig>(read_text(mcp_settings_path())); }

}  // namespace

ZelmarMcpConfig load_mcp_settings() {
  ZelmarMcpConfig settings = if_possible(read_settings_file).value_or(ZelmarMcpConfig{});
  for (auto* text :
       {&settings.reviewer_model, &settings.reviewer_base_url, &settings.vision_model, &settings.vision_base_url}) {
    // Saving drops blank values already, but a file edited by hand may still hold them.
    if (!non_blank(*text)) text->reset();
  }
  settings.asta_api_key = read_mcp_secret(kAstaKeyAccount);
  settings.s2_api_key = read_mcp_secret(kS2KeyAccount);
  settings.reviewer_api_key = read_mcp_secret(kReviewerKeyAccount);
  settings.vision_api_key = read_mcp_secret(kVisionKeyAccount);
  for (CustomMcpEntry& server : settings.custom_mcps) server.secret = read_mcp_secret(custom_mcp_account(server.id));
  return settings;
}

void write_mcp_settings_file(const ZelmarMcpConfig& settings) {
  const Path path = mcp_settings_path();
  attempt("创建 MCP 配置目录失败: ", [&] { create_dirs(path.parent_path()); });
  // Replaced atomically because `load_mcp_settings` takes no lock and may read during a save.
  attempt("写入 MCP 配置失败: ", [&] { fs::write_file_atomic(path, Json(settings).dump_pretty()); });
}

std::optional<std::string> read_mcp_secret(std::string_view account) {
  // A failed read gives nothing and a missing secret gives blank text; the next line treats both
  // as absent.
  const auto secret = if_possible([&] { return read_secret(std::string(account)).value_or(""); });
  return non_blank(secret) ? secret : std::nullopt;
}

void write_mcp_secret(std::string_view account, std::string_view value) {
  if (is_blank(value)) return attempt("Keyring 删除失败: ", [&] { delete_secret(std::string(account)); });
  attempt("Keyring 写入失败: ", [&] { store_secret(std::string(account), trimmed(value)); });
}

// Does not lower-case, unlike `custom_mcp_name`, so pass the ID that function returned; otherwise
// saving and loading could use different accounts.
std::string custom_mcp_account(std::string_view id) { return "mcp_custom_" + fs::sanitize_path_segment(id); }

std::optional<std::string> custom_mcp_name(std::string_view id) {
  std::string name = ascii_lower(fs::sanitize_path_segment(id));
  // Compared after lower-casing, so "Asta" is refused as well.
  if (name == "nerith" || name == "asta") return std::nullopt;
  return name;
}

bool is_allowed_base_url(std::string_view url) {
  url = trim(url);
  // The prefix is matched by letter case, and the host is not looked at for HTTPS.
  if (url.starts_with("https://")) return true;
  // By the parsed host: "http://localhost:1@example.org" only looks local.
  const auto parsed = Url::try_parse(url);
  return url.starts_with("http://") && parsed && parsed->is_loopback();
}

}  // namespace orvanta::agent_settings
