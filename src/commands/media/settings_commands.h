// The commands of the settings page's media tab: read, save, and a trial picture from a form not yet saved.
#pragma once

#include "commands/media/settings.h"

namespace orvanta::media {

struct MediaTestResult {
  bool ok = false;
  uint64_t latency_ms = 0;
  std::string protocol_used;
  std::string model_used;
  /// The URL that drew the picture, else the checked gateway address.
  std::string endpoint;
  std::optional<std::string> mime;
  std::optional<uint64_t> size_bytes;
  /// Left out above 4 MiB.
  std::optional<std::string> preview_data_url;
  std::string message;
};
ORVANTA_RECORD(MediaTestResult, snake_case, ok, latency_ms, protocol_used, model_used, endpoint, mime, size_bytes,
               preview_data_url, message)

MediaSettingsView nerith_media_get_settings();
/// The view read back from the file and the keyring, so the page sees what was really stored.
MediaSettingsView nerith_media_save_settings(const MediaSettingsSaveInput& input);
/// Writes nothing: the picture lives only in the answer. A gateway that fails is a result, not an error.
MediaTestResult nerith_media_test_image(const MediaSettingsSaveInput& input);

}  // namespace orvanta::media
