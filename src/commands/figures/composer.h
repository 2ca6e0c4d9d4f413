// Labelled schematics as plain, editable SVG: a blank canvas or an embedded base picture, overlaid with boxes, icons,
// arrows, text labels, panel badges and a scale bar, so that no word of the figure is ever rasterised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json.h"

namespace orvanta::figures {

/// The agent's `nerith_compose_labeled_figure`: the drawing, exported like every other SVG figure.
Json compose_labeled_figure(const std::string& workspace_dir, const Json& arguments);

/// Width and height from a JPEG's frame header.
std::optional<std::pair<uint16_t, uint16_t>> jpeg_dimensions(std::string_view bytes);

}  // namespace orvanta::figures
