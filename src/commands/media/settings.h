// The media settings: which image gateway to use, in media_settings.json, and the three keys of the image features,
// which only the credential store holds. The page edits them as a form and sees the keys only masked.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "base/record.h"

namespace orvanta::media {

inline const std::string kImageKeyAccount = "media_image_api_key";
inline const std::string kUnsplashKeyAccount = "media_unsplash_api_key";
inline const std::string kPexelsKeyAccount = "media_pexels_api_key";

/// What media_settings.json holds. No key is ever among it.
struct PersistedMediaSettings {
  /// Kept in the format only: a save writes false and nothing acts on it.
  bool inherit_llm = false;
  /// As `check_gateway_url` returned it.
  std::string image_base_url;
  /// Empty leaves the model to whoever uses the gateway.
  std::string image_model;
  std::string image_protocol = "auto";
};
ORVANTA_RECORD(PersistedMediaSettings, or_default, inherit_llm, image_base_url, image_model, image_protocol)

/// The form as the page sends it. A key field may hold a new key, the masked one that the view showed, or nothing.
struct MediaSettingsSaveInput {
  bool inherit_llm = false;
  std::string image_base_url;
  std::string image_model;
  std::string image_protocol = "auto";
  std::optional<std::string> image_api_key;
  std::optional<bool> clear_image_key;
  std::optional<std::string> unsplash_api_key;
  std::optional<bool> clear_unsplash_key;
  std::optional<std::string> pexels_api_key;
  std::optional<bool> clear_pexels_key;
};
ORVANTA_RECORD(MediaSettingsSaveInput, or_default, inherit_llm, image_base_url, image_model, image_protocol,
               image_api_key, clear_image_key, unsplash_api_key, clear_unsplash_key, pexels_api_key, clear_pexels_key)

struct MediaSettingsView {
  bool inherit_llm = false;
  std::string image_base_url;
  std::string image_model;
  std::string image_protocol;
  bool image_has_key = false;
  std::string image_key_masked;
  bool unsplash_has_key = false;
  std::string unsplash_key_masked;
  bool pexels_has_key = false;
  std::string pexels_key_masked;
};
ORVANTA_RECORD(MediaSettingsView, snake_case, inherit_llm, image_base_url, image_model, image_protocol, image_has_key,
               image_key_masked, unsplash_has_key, unsplash_key_masked, pexels_has_key, pexels_key_masked)

Path media_settings_path();
/// A missing or damaged file gives the defaults; the protocol comes back normalised.
PersistedMediaSettings load_media_settings();
/// Checks the address, writes the file, then brings each of the three keys in line with the form.
void save_media_settings(const MediaSettingsSaveInput& input);
MediaSettingsView build_media_settings_view();

/// True when the form leaves the stored secret as it is: no text, a blank one, "****" or the secret's own mask.
bool key_input_unchanged(const std::optional<std::string>& text, const std::optional<std::string>& stored);
/// Stores the trimmed value, or deletes the entry for an empty one.
void write_media_secret(const std::string& account, std::string_view value);

struct InputGateway {
  /// Checked and never empty.
  std::string address;
  std::optional<std::string> key;
};

/// The gateway of a form that may not be saved yet, with the stored key where the form keeps it.
InputGateway resolve_input_gateway(const MediaSettingsSaveInput& input);

}  // namespace orvanta::media
