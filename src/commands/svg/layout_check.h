// A cheap first look at an SVG figure's layout, from its source alone: texts that collide, leave the canvas, spill out
// of their box or shrink below a readable size at print width, and HTML that offline renderers drop. It reports
// warnings and never fails, so an export always goes on.
#pragma once

#include <string_view>

#include "base/json.h"
#include "commands/svg/document.h"

namespace orvanta::svg {

/// The report: `passed`, `issues` with their codes, and the counts the checks saw.
Json diagnose_svg_layout(std::string_view text, Size canvas);

/// The width a text is estimated to take at `font_size` pixels, from the widths of kinds of characters.
double estimate_text_width(std::string_view text, double font_size);

/// What each check and message names as the renderer of SVG.
inline constexpr std::string_view kRasteriser = "librsvg";
inline constexpr std::string_view kPdfConverter = "cairo";

}  // namespace orvanta::svg
