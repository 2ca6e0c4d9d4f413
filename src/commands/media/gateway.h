// The client of the image-generation gateways. A gateway speaks one of three protocols: OpenAI-style image
// generations, chat completions asked for image output, or Gemini's generateContent; each may refuse an optional field
// once, with a 400 that names it, and is then asked again without it.
#pragma once

#include <string>
#include <string_view>

#include "platform/http.h"

namespace orvanta::media {

/// The overall time of one gateway request, as the image tools and the test of the settings allow it.
inline constexpr Duration kGatewayTimeout = 75s;

struct ImageRequest {
  /// "chat" or "gemini"; anything else is the OpenAI-style protocol.
  std::string protocol;
  std::string base_url;
  std::string api_key;
  std::string model;
  std::string prompt;
  /// For the OpenAI-style protocol only.
  std::string size;
  /// For Gemini only.
  std::string aspect_ratio;
};

struct GeneratedImage {
  std::string bytes;
  /// The request URL that produced the picture.
  std::string endpoint;
};

/// Trimmed and without trailing "/"; empty stays empty. Plain http is refused unless the host is this machine.
std::string check_gateway_url(std::string_view address);

/// "chat", "openai", "gemini", else "auto".
std::string normalize_image_protocol(std::string_view protocol);
/// Picks the protocol from the address and the model unless one is named.
std::string resolve_image_protocol(std::string_view protocol, std::string_view base_url, std::string_view model);

std::string chat_completions_endpoint(std::string_view base_url);

/// One picture, recognised as PNG, JPEG, WebP or GIF, or `Error` with the Chinese text for the user.
GeneratedImage generate_image(const HttpClient& client, const ImageRequest& request);

/// Strict base64, after an optional data-URL prefix.
std::string decode_base64_image(std::string_view text);

struct ImageRef {
  enum class Kind { none, data_url, url };
  Kind kind = Kind::none;
  std::string text;
};

/// A data URL of an image or an https address; http is none.
ImageRef classify_image_ref(std::string_view text);
/// The first data URL in the text, else the first Markdown image link that `classify_image_ref` accepts.
ImageRef find_image_ref_in_text(std::string_view text);

}  // namespace orvanta::media
