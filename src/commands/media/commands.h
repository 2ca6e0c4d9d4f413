// The image features: the media settings that the page edits, their test and model listing, and the agent's image
// tools, which the tool server calls.
#pragma once

#include "shell/feature.h"

namespace orvanta::media {

extern const Feature feature;

}  // namespace orvanta::media
