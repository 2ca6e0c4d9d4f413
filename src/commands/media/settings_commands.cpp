/*
 * Answers the media settings commands and runs a trial image generation. The trial turns the form
 * into an address and a key, settles model and protocol, then draws one picture from a fixed
 * prompt. Each step fills the same result, so the answer to a failed trial still tells what was
 * tried. The gateway is resolved outside the try block, so an error from there reaches the caller
 * and does not become a result.
 */
#include "commands/media/settings_commands.h"

#include "base/crypto.h"
#include "base/text.h"
#include "commands/media/gateway.h"
#include "commands/media/images.h"

namespace orvanta::media {
namespace {

constexpr size_t kMaxPreviewBytes = 4 * 1024 * 1024;
constexpr std::string_view kTestPrompt =
    "Minimalist dark slate geometric light wave abstract icon background, clean studio gradient, no text";

void describe_picture(MediaTestResult& result, const GeneratedImage& image) {
  const std::string extension = sniff_image_extension(image.bytes).value_or("png");
  const std::string mime = image_mime(extension);
  result.ok = true;
  result.endpoint = image.endpoint;
  result.mime = mime;
  result.size_bytes = image.bytes.size();
  // Exactly 4 MiB still gets a preview; a larger picture reports its size and type only.
  if (image.bytes.size() <= kMaxPreviewBytes) {
    result.preview_data_url = base64_data_uri(mime, image.bytes);
  }
  // Adding 512 rounds to the nearest KB: 1,500 bytes show as 1, and 1,536 as 2.
  result.message = fmt::format("生图成功（{}，{} KB，协议：{}）", ascii_upper(extension),
                               (image.bytes.size() + 512) / 1024, result.protocol_used);
}

}  // namespace

MediaSettingsView nerith_media_get_settings() { return build_media_settings_view(); }

MediaSettingsView nerith_media_save_settings(const MediaSettingsSaveInput& input) {
  save_media_settings(input);
  return build_media_settings_view();
}

MediaTestResult nerith_media_test_image(const MediaSettingsSaveInput& input) {
  const auto start = Clock::now();
  const InputGateway gateway = resolve_input_gateway(input);
  MediaTestResult result{.model_used = non_blank(trimmed(input.image_model)).value_or("gpt-image-1"),
                         .endpoint = gateway.address};
  // Needs model_used, blank already replaced by the default, since the protocol may depend on the
  // model.
  result.protocol_used = resolve_image_protocol(input.image_protocol, gateway.address, result.model_used);
  const auto finish = [&] {
    result.latency_ms = static_cast<uint64_t>(elapsed_since(start).count());
    return result;
  };
  if (!gateway.key || is_blank(*gateway.key)) {
    result.message = "请先填写 API Key";
    return finish();
  }
  try {
    describe_picture(result, generate_image(HttpClient(), {.protocol = result.protocol_used,
                                                           .base_url = gateway.address,
                                                           .api_key = *gateway.key,
                                                           .model = result.model_used,
                                                           .prompt = std::string(kTestPrompt),
                                                           .size = "1024x1024",
                                                           .aspect_ratio = "1:1"}));
  } catch (const Cancelled&) {
    // Caught ahead of Error so that a cancellation leaves the command instead of being reported as
    // a failed trial.
    throw;
  } catch (const Error& failure) {
    result.message = failure.what();
  }
  return finish();
}

}  // namespace orvanta::media
