// SVG drawn to pixels with cairo: as PNG bytes for embedding, or as straight RGBA for code that inspects the pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/svg/document.h"

namespace orvanta::svg {

struct Rgb {
  double red = 1;
  double green = 1;
  double blue = 1;
};

struct RasterOptions {
  /// Whole pixels; the document is scaled to fill it.
  Size canvas;
  /// Painted first; without it the canvas starts transparent.
  std::optional<Rgb> background;
};

/// Four bytes a pixel, red first, alpha not premultiplied, rows top to bottom without padding.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

std::string render_png(const Document& document, const RasterOptions& options);
Raster render_rgba(const Document& document, const RasterOptions& options);

}  // namespace orvanta::svg
