/*
 * Turns stored agent settings into what the page displays, and a submitted form back into stored
 * settings. For display, the page gets a presence flag and a masked string in place of each
 * secret. A save first normalises and checks the form in memory, then, under a lock, sends the
 * secrets to the credential store and the rest to the settings file.
 */
#include "commands/agent_settings/form.h"

#include <mutex>
#include <span>

#include "base/deployment.h"
#include "base/text.h"
#include "platform/credentials.h"

namespace orvanta::agent_settings {
namespace {

constexpr size_t kMaxCustomServers = 12;

std::string masked(const std::optional<std::string>& secret) { return mask_secret(secret.value_or("")); }

// A blank or absent URL passes as no URL, while a refused one aborts the save. `purpose` only
// names the field in the message.
std::optional<std::string> checked_base_url(const std::optional<std::string>& typed, std::string_view purpose) {
  auto url = non_blank(typed);
  if (url && !is_allowed_base_url(*url)) fail("{} Base URL 仅支持 https:// 或本机 localhost / 127.0.0.1", purpose);
  return url;
}

// `clear` wins over typed text. An untouched field can come back as the mask the page was given,
// and storing that would overwrite the real secret.
void save_secret(std::string_view account, const std::optional<std::string>& typed, bool clear) {
  if (clear) return write_mcp_secret(account, "");
  if (typed && !is_masked_or_blank(*typed)) write_mcp_secret(account, *typed);
}

std::vector<CustomMcpEntry> entries_to_store(std::span<const CustomMcpSaveItem> items) {
  std::vector<CustomMcpEntry> entries;
  for (const CustomMcpSaveItem& item : items) {
    // Lower-cased, so "Foo" and "foo" count as duplicates below. A built-in name is skipped
    // without an error.
    const auto id = custom_mcp_name(item.id);
    if (!id) continue;
    // They would share one secret, and send it to each other's address.
    if (std::ranges::count(entries, *id, &CustomMcpEntry::id) > 0) fail("自定义 MCP 服务 ID 重复: {}", *id);
    // `header_name` is set even when blank, so the "Authorization" default of `CustomMcpEntry`
    // does not apply here.
    entries.push_back({.id = *id,
                       .name = non_blank(item.name).value_or(item.id),
                       .kind = equals_ignore_ascii_case(item.kind, "local") ? "local" : "remote",
                       .enabled = item.enabled,
                       .url = non_blank(item.url),
                       .header_name = non_blank(item.header_name),
                       .command = item.command && !item.command->empty() ? item.command : std::nullopt});
  }
  return entries;
}

}  // namespace

ZelmarMcpSettingsView build_mcp_settings_view() {
  const ZelmarMcpConfig settings = load_mcp_settings();
  std::vector<CustomMcpView> servers;
  for (const CustomMcpEntry& server : settings.custom_mcps) {
    // Copies the whole entry, secret included; the record list of `CustomMcpView` is what leaves
    // it out.
    servers.push_back({server, server.secret.has_value(), masked(server.secret)});
  }
  return {.asta_enabled = settings.asta_enabled,
          .asta_url = std::string(deployment::kAstaMcpUrl),
          .asta_has_key = settings.asta_api_key.has_value(),
          .asta_key_masked = masked(settings.asta_api_key),
          .s2_has_key = settings.s2_api_key.has_value(),
          .s2_key_masked = masked(settings.s2_api_key),
          .custom_mcps = std::move(servers),
          .reviewer_model = settings.reviewer_model,
          .reviewer_base_url = settings.reviewer_base_url,
          .reviewer_has_key = settings.reviewer_api_key.has_value(),
          .reviewer_key_masked = masked(settings.reviewer_api_key),
          .vision_model = settings.vision_model,
          .vision_base_url = settings.vision_base_url,
          .vision_has_key = settings.vision_api_key.has_value(),
          .vision_key_masked = masked(settings.vision_api_key)};
}

void save_mcp_settings(const ZelmarMcpSaveInput& input) {
  // Cut before the checks: of 14 items the last two are ignored, and a built-in name still uses up
  // a place.
  const auto items = std::span(input.custom_mcps).first(std::min(input.custom_mcps.size(), kMaxCustomServers));
  // Built before the first write, since a duplicate ID or a refused URL throws here and must leave
  // the stored settings as they were.
  const ZelmarMcpConfig settings{.asta_enabled = input.asta_enabled,
                                 .custom_mcps = entries_to_store(items),
                                 .reviewer_model = non_blank(input.reviewer_model),
                                 .reviewer_base_url = checked_base_url(input.reviewer_base_url, "跨模型审稿"),
                                 .vision_model = non_blank(input.vision_model),
                                 .vision_base_url = checked_base_url(input.vision_base_url, "独立视觉模型")};

  // Two saves at once could leave one's key beside the other's address.
  static std::mutex saving;
  const std::lock_guard lock(saving);
  save_secret(kAstaKeyAccount, input.asta_api_key, input.clear_asta_key);
  save_secret(kS2KeyAccount, input.s2_api_key, input.clear_s2_key);
  save_secret(kReviewerKeyAccount, input.reviewer_api_key, input.clear_reviewer_key);
  save_secret(kVisionKeyAccount, input.vision_api_key, input.clear_vision_key);
  for (const CustomMcpSaveItem& item : items) {
    // The account is derived from the normalised ID, the one the file holds, so loading finds the
    // secret again.
    if (const auto id = custom_mcp_name(item.id)) save_secret(custom_mcp_account(*id), item.secret, item.clear_secret);
  }
  // Last, so that a failed secret write leaves the old file in place.
  write_mcp_settings_file(settings);
}

}  // namespace orvanta::agent_settings
