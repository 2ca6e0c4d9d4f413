/*
 * Draws SVG documents through librsvg onto cairo image surfaces and hands the pixels on in several
 * layouts. The functions that make a canvas create its surface first, fail on an empty size or a
 * cairo error, and only then paint. Painting goes through a short-lived cairo context and ends
 * with a flush, so that the readers may go straight to the pixel memory. Of those, one divides
 * alpha out, one composites over white, and the PNG path leaves the conversion to the encoder.
 */
#include "commands/svg/raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/error.h"
#include "commands/svg/png.h"

namespace orvanta::svg {

void Canvas::Release::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

Canvas Canvas::draw(const Document& document, const RasterOptions& options) {
  const int width = static_cast<int>(std::lround(options.canvas.width));
  const int height = static_cast<int>(std::lround(options.canvas.height));
  // The canvas owns the surface before it is checked, so a failure releases it too. cairo reports
  // a failed allocation through the surface's status, not by a null pointer.
  Canvas canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)));
  if (width <= 0 || height <= 0 || cairo_surface_status(canvas.surface_.get())) {
    fail("分配光栅画布 ({}×{}) 失败", width, height);
  }
  cairo_t* painter = cairo_create(canvas.surface_.get());
  if (const auto& paint = options.background) {
    cairo_set_source_rgb(painter, paint->red, paint->green, paint->blue);
    cairo_paint(painter);
  }
  const Size size = document.size();
  if (options.scale) {
    cairo_scale(painter, *options.scale, *options.scale);
  } else {
    // The axes are scaled apart, so proportions may change: a 200×100 document on a 400×400 canvas
    // is stretched by 2 and by 4.
    cairo_scale(painter, width / size.width, height / size.height);
  }
  // In the document's own units, since the painter's scale already maps them to pixels.
  const RsvgRectangle viewport{0, 0, size.width, size.height};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(document.handle(), painter, &viewport, &error);
  cairo_destroy(painter);
  if (!drawn) {
    // The message belongs to the error, so it is copied before the error is freed.
    const std::string reason = error ? error->message : "";
    if (error) g_error_free(error);
    fail("{}", reason);
  }
  cairo_surface_flush(canvas.surface_.get());
  return canvas;
}

Canvas Canvas::blank(int width, int height, Rgb paint) {
  Canvas canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)));
  if (width <= 0 || height <= 0 || cairo_surface_status(canvas.surface_.get())) {
    fail("分配光栅画布 ({}×{}) 失败", width, height);
  }
  canvas.fill_rect(0, 0, width, height, paint);
  return canvas;
}

void Canvas::fill_rect(int x, int y, int width, int height, Rgb paint) {
  cairo_t* painter = cairo_create(surface_.get());
  cairo_set_antialias(painter, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(painter, paint.red, paint.green, paint.blue);
  cairo_rectangle(painter, x, y, width, height);
  cairo_fill(painter);
  cairo_destroy(painter);
  cairo_surface_flush(surface_.get());
}

void Canvas::draw_scaled(const Canvas& picture, double x, double y, double width, double height) {
  cairo_t* painter = cairo_create(surface_.get());
  cairo_translate(painter, x, y);
  // Scaling after the translation keeps `x` and `y` in canvas pixels; a picture 100 wide drawn at
  // width 250 is scaled by 2.5.
  cairo_scale(painter, width / picture.width(), height / picture.height());
  cairo_set_source_surface(painter, picture.surface_.get(), 0, 0);
  // The filter belongs to the source pattern, so it can only be set once the picture is the
  // source.
  cairo_pattern_set_filter(cairo_get_source(painter), CAIRO_FILTER_BILINEAR);
  cairo_paint(painter);
  cairo_destroy(painter);
  cairo_surface_flush(surface_.get());
}

Canvas Canvas::scaled(int width, int height) const {
  Canvas copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)));
  if (width <= 0 || height <= 0 || cairo_surface_status(copy.surface_.get())) {
    fail("分配光栅画布 ({}×{}) 失败", width, height);
  }
  copy.draw_scaled(*this, 0, 0, width, height);
  return copy;
}

int Canvas::width() const { return cairo_image_surface_get_width(surface_.get()); }
int Canvas::height() const { return cairo_image_surface_get_height(surface_.get()); }

std::string Canvas::png() const {
  return encode_png(cairo_image_surface_get_data(surface_.get()), width(), height(),
                    cairo_image_surface_get_stride(surface_.get()));
}

// Goes row by row from the top left, finding rows by cairo's stride because they may be padded;
// `visit` receives the word alone.
template <class Visit>
void Canvas::for_each_pixel(Visit visit) const {
  const uint8_t* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      uint32_t word;
      std::memcpy(&word, data + static_cast<ptrdiff_t>(y) * stride + x * 4, 4);
      visit(word);
    }
  }
}

Raster Canvas::rgba() const {
  Raster raster{width(), height(), {}};
  raster.rgba.reserve(static_cast<size_t>(raster.width) * raster.height * 4);
  for_each_pixel([&](uint32_t word) {
    const uint32_t alpha = word >> 24;
    for (const int shift : {16, 8, 0}) {
      // The cap guards against a colour above its alpha: 130 at alpha 128 works out at 259 and is
      // stored as 255.
      const uint32_t value = (word >> shift) & 0xFF;
      raster.rgba.push_back(
          static_cast<uint8_t>(alpha == 0 ? 0 : std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha)));
    }
    raster.rgba.push_back(static_cast<uint8_t>(alpha));
  });
  return raster;
}

std::string Canvas::rgb_over_white() const {
  std::string rgb;
  rgb.reserve(static_cast<size_t>(width()) * height() * 3);
  for_each_pixel([&](uint32_t word) {
    // The colours are already multiplied by alpha, so white only adds what is left uncovered: 64
    // at alpha 128 becomes 64 + 127 = 191.
    const uint32_t uncovered = 255 - (word >> 24);
    for (const int shift : {16, 8, 0}) {
      rgb.push_back(static_cast<char>(std::min<uint32_t>(255, ((word >> shift) & 0xFF) + uncovered)));
    }
  });
  return rgb;
}

}  // namespace orvanta::svg
