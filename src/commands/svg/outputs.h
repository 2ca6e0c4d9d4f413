// A figure's SVG checked and turned, in memory, into what a journal asks for: a vector PDF whose text stays text, a
// PNG at the figure's resolution and, on request, an LZW TIFF on white; with the layout check's report beside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "commands/svg/document.h"

namespace orvanta::svg {

struct FigureRequest {
  uint32_t dpi = 300;
  bool export_tiff = false;
  /// Leaves the PNG's background transparent; the TIFF is always on white.
  bool transparent = false;
  /// Bytes of pictures embedded as data addresses, which do not count against the limit on the SVG's own size.
  size_t inline_picture_bytes = 0;
};

struct SvgRenderOutput {
  std::string pdf;
  std::string png;
  std::optional<std::string> tiff;
  Json layout_report;
  Size svg_size;
  uint32_t raster_width = 0;
  uint32_t raster_height = 0;
};

/// Fails with the first check that the text does not pass, before anything is drawn.
SvgRenderOutput render_svg_outputs(std::string_view text, const FigureRequest& request);

/// What draws and converts, as results name it.
inline constexpr std::string_view kEngine = "librsvg+cairo";

}  // namespace orvanta::svg
