// Asks an image gateway which models it offers, and picks out those that look able to draw.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "commands/media/settings.h"

namespace orvanta::media {

struct ModelList {
  std::vector<std::string> models;
  std::vector<std::string> image_models;
};

/// An OpenAI-style list, a Gemini one, or a bare array; at most 500 names, each once, sorted.
ModelList parse_model_list(const Json& answer);

struct MediaModelListing {
  bool ok = false;
  uint64_t latency_ms = 0;
  std::string endpoint;
  std::vector<std::string> models;
  std::vector<std::string> image_models;
  std::string message;
};
ORVANTA_RECORD(MediaModelListing, snake_case, ok, latency_ms, endpoint, models, image_models, message)

/// Lists the models of the gateway as the form names it, without saving the form.
MediaModelListing nerith_media_list_models(const MediaSettingsSaveInput& input);

}  // namespace orvanta::media
