/*
 * Keeps the media settings in two places: address, model and protocol in a JSON file, and the API
 * keys in the system's credential store. The form is shown masked keys, so `key_input_unchanged`
 * must recognise a mask that comes back and keep it from being stored as a key. Saving and the
 * unsaved test of the form share that rule and the address check, so both read the same input
 * alike.
 */
#include "commands/media/settings.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/media/gateway.h"
#include "commands/media/images.h"
#include "platform/credentials.h"
#include "platform/folders.h"

namespace orvanta::media {
namespace {

// Counts as "unchanged" even when no key is stored to compare it with.
constexpr std::string_view kShortMask = "****";

std::optional<PersistedMediaSettings> read_settings_file() {
  const Path path = media_settings_path();
  if (!is_file(path)) return std::nullopt;
  const std::string text = read_text(path);
  if (!is_valid_utf8(text)) return std::nullopt;
  return parse_stored<PersistedMediaSettings>(text);
}

void write_settings_file(const PersistedMediaSettings& settings) {
  const Path path = media_settings_path();
  attempt("创建配置目录失败: ", [&] { create_dirs(path.parent_path()); });
  attempt("写入 media_settings.json 失败: ", [&] { fs::write_file_atomic(path, Json(settings).dump_pretty()); });
}

// Clearing wins over a key typed in the same form. The dereference at the end relies on
// `key_input_unchanged` returning true for a missing text.
void apply_key_update(const std::string& account, const std::optional<std::string>& text, bool clear) {
  if (clear) return write_media_secret(account, "");
  if (key_input_unchanged(text, read_media_secret(account))) return;
  write_media_secret(account, *text);
}

std::string masked(const std::optional<std::string>& secret) { return secret ? mask_secret(*secret) : ""; }

}  // namespace

Path media_settings_path() { return attempt("无法获取应用配置目录: ", app_config_dir) / "media_settings.json"; }

// Loading does not fail on a bad file: the first `value_or` absorbs a failed read, the second a
// file that is missing, is not UTF-8 or gives no settings. The protocol is normalized because the
// file may hold any word.
PersistedMediaSettings load_media_settings() {
  PersistedMediaSettings settings =
      if_possible(read_settings_file).value_or(std::nullopt).value_or(PersistedMediaSettings{});
  settings.image_protocol = normalize_image_protocol(settings.image_protocol);
  return settings;
}

void save_media_settings(const MediaSettingsSaveInput& input) {
  // The address is checked while this argument is being built, so a refused one throws before the
  // file or any key has changed.
  write_settings_file({.inherit_llm = false,
                       .image_base_url = check_gateway_url(input.image_base_url),
                       .image_model = trimmed(input.image_model),
                       .image_protocol = normalize_image_protocol(input.image_protocol)});
  // Comparing with true makes a flag that is not set count as "do not clear".
  apply_key_update(kImageKeyAccount, input.image_api_key, input.clear_image_key == true);
  apply_key_update(kUnsplashKeyAccount, input.unsplash_api_key, input.clear_unsplash_key == true);
  apply_key_update(kPexelsKeyAccount, input.pexels_api_key, input.clear_pexels_key == true);
}

MediaSettingsView build_media_settings_view() {
  const PersistedMediaSettings settings = load_media_settings();
  const auto image_key = read_media_secret(kImageKeyAccount);
  const auto unsplash_key = read_media_secret(kUnsplashKeyAccount);
  const auto pexels_key = read_media_secret(kPexelsKeyAccount);
  return {.inherit_llm = false,
          .image_base_url = settings.image_base_url,
          .image_model = settings.image_model,
          .image_protocol = normalize_image_protocol(settings.image_protocol),
          .image_has_key = image_key.has_value(),
          .image_key_masked = masked(image_key),
          .unsplash_has_key = unsplash_key.has_value(),
          .unsplash_key_masked = masked(unsplash_key),
          .pexels_has_key = pexels_key.has_value(),
          .pexels_key_masked = masked(pexels_key)};
}

// A blank field means "keep the key", not "delete it"; deleting takes the clear flag. Otherwise
// the trimmed text is compared with the mask of the stored key, which is what
// `build_media_settings_view` put into the form.
bool key_input_unchanged(const std::optional<std::string>& text, const std::optional<std::string>& stored) {
  if (!text || is_blank(*text)) return true;
  const std::string_view typed = trim(*text);
  if (typed == kShortMask) return true;
  return stored && typed == mask_secret(*stored);
}

void write_media_secret(const std::string& account, std::string_view value) {
  const std::string secret = trimmed(value);
  // An empty value is the signal to delete, which `apply_key_update` uses for clearing. Trimming
  // first means that blanks are not stored as a key.
  if (secret.empty()) {
    attempt("Keyring 删除失败: ", [&] { delete_secret(account); });
  } else {
    attempt("Keyring 写入失败: ", [&] { store_secret(account, secret); });
  }
}

// Answers as if the form had been saved, but writes nothing. An empty address is refused here,
// although `save_media_settings` accepts it, because a request needs somewhere to go.
InputGateway resolve_input_gateway(const MediaSettingsSaveInput& input) {
  const auto stored = read_media_secret(kImageKeyAccount);
  std::string address = check_gateway_url(input.image_base_url);
  if (address.empty()) fail("请填写 API Base URL");
  // A key marked for clearing is left out even though it is still stored, so the test shows how
  // the gateway behaves without it.
  if (input.clear_image_key == true) return {std::move(address), std::nullopt};
  if (key_input_unchanged(input.image_api_key, stored)) return {std::move(address), stored};
  return {std::move(address), trimmed(*input.image_api_key)};
}

}  // namespace orvanta::media
