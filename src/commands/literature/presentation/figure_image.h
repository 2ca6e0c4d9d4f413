// Fetches a figure's image from arXiv's HTML view, and from nowhere else, in a form that a slide can embed.
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

/// A data URL: PNG, JPEG and WebP as they are, SVG drawn on white as a PNG of at most 2000 × 2000 pixels.
std::string nerith_presentation_image(LiteratureState& state, const std::string& url);

}  // namespace orvanta::literature
