#include "commands/svg/raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/error.h"

namespace orvanta::svg {
namespace {

template <class T, auto release>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(release), release>>;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;

Surface draw(const Document& document, const RasterOptions& options) {
  const int width = static_cast<int>(std::lround(options.canvas.width));
  const int height = static_cast<int>(std::lround(options.canvas.height));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (width <= 0 || height <= 0 || cairo_surface_status(surface.get())) {
    fail("创建 SVG 光栅画布 {}x{} 失败", width, height);
  }
  const Owned<cairo_t, cairo_destroy> painter(cairo_create(surface.get()));
  if (const auto& paint = options.background) {
    cairo_set_source_rgb(painter.get(), paint->red, paint->green, paint->blue);
    cairo_paint(painter.get());
  }
  const Size size = document.size();
  cairo_scale(painter.get(), width / size.width, height / size.height);
  const RsvgRectangle viewport{0, 0, size.width, size.height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(document.handle(), painter.get(), &viewport, &error)) {
    const std::string reason = error ? error->message : "";
    if (error) g_error_free(error);
    fail("{}", reason);
  }
  cairo_surface_flush(surface.get());
  return surface;
}

/// cairo keeps each pixel as one native-endian word with premultiplied alpha.
void unpremultiply_into(const uint8_t* row, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x, row += 4, out += 4) {
    uint32_t word;
    std::memcpy(&word, row, 4);
    const uint32_t alpha = word >> 24;
    const auto straight = [alpha](uint32_t value) {
      return static_cast<uint8_t>(alpha == 0 ? 0 : std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
    };
    out[0] = straight((word >> 16) & 0xFF);
    out[1] = straight((word >> 8) & 0xFF);
    out[2] = straight(word & 0xFF);
    out[3] = static_cast<uint8_t>(alpha);
  }
}

}  // namespace

std::string render_png(const Document& document, const RasterOptions& options) {
  const Surface surface = draw(document, options);
  std::string png;
  const cairo_write_func_t append = [](void* target, const unsigned char* data, unsigned size) {
    static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), size);
    return CAIRO_STATUS_SUCCESS;
  };
  if (const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), append, &png)) {
    fail("编码 PNG 失败: {}", cairo_status_to_string(status));
  }
  return png;
}

Raster render_rgba(const Document& document, const RasterOptions& options) {
  const Surface surface = draw(document, options);
  Raster raster{cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()), {}};
  raster.rgba.resize(static_cast<size_t>(raster.width) * raster.height * 4);
  const uint8_t* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < raster.height; ++y) {
    unpremultiply_into(data + static_cast<ptrdiff_t>(y) * stride, raster.width,
                       raster.rgba.data() + static_cast<size_t>(y) * raster.width * 4);
  }
  return raster;
}

}  // namespace orvanta::svg
