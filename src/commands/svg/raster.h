// SVG drawn to pixels with cairo: as PNG bytes for embedding, as straight RGBA for code that inspects the pixels, or
// as RGB over white for formats that have no alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/svg/document.h"

using cairo_surface_t = struct _cairo_surface;

namespace orvanta::svg {

struct Rgb {
  double red = 1;
  double green = 1;
  double blue = 1;
};

struct RasterOptions {
  /// Whole pixels.
  Size canvas;
  /// Draws at this scale from the top left corner, cutting off what does not fit; without it the drawing fills the
  /// canvas.
  std::optional<double> scale;
  /// Painted first; without it the canvas starts transparent.
  std::optional<Rgb> background;
};

/// Four bytes a pixel, red first, alpha not premultiplied, rows top to bottom without padding.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class Canvas {
 public:
  static Canvas draw(const Document& document, const RasterOptions& options);
  /// Opaque, of one colour.
  static Canvas blank(int width, int height, Rgb paint);

  /// Fills a rectangle without anti-aliasing.
  void fill_rect(int x, int y, int width, int height, Rgb paint);
  /// Draws `picture` stretched into the rectangle, with bilinear filtering.
  void draw_scaled(const Canvas& picture, double x, double y, double width, double height);
  /// A copy stretched to this size.
  Canvas scaled(int width, int height) const;

  int width() const;
  int height() const;
  std::string png() const;
  Raster rgba() const;
  /// Three bytes a pixel: the picture composited over white.
  std::string rgb_over_white() const;

 private:
  struct Release {
    void operator()(cairo_surface_t* surface) const;
  };
  explicit Canvas(cairo_surface_t* surface) : surface_(surface) {}

  /// Calls `visit(x, y, word)` for each pixel; cairo keeps one native-endian word with premultiplied alpha.
  template <class Visit>
  void for_each_pixel(Visit visit) const;

  std::unique_ptr<cairo_surface_t, Release> surface_;
};

}  // namespace orvanta::svg
