/*
 * Collects a PDF in memory: cairo writes its stream piece by piece into the book's own byte string
 * while librsvg draws one document a page. Pages may be added until the book is finished, which
 * closes the stream and hands the bytes over.
 */
#include "commands/svg/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "base/error.h"

namespace orvanta::svg {

struct PdfBook::State {
  cairo_surface_t* surface = nullptr;
  cairo_t* painter = nullptr;

  ~State() {
    if (painter) cairo_destroy(painter);
    if (surface) cairo_surface_destroy(surface);
  }
};

namespace {

// cairo keeps the address of `bytes_` from construction on, so the book must not move while its
// surface is open.
cairo_status_t append_to(void* target, const unsigned char* data, unsigned length) {
  static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void fail_on_status(cairo_surface_t* surface, std::string_view action) {
  if (const cairo_status_t status = cairo_surface_status(surface)) fail("{}{}", action, cairo_status_to_string(status));
}

}  // namespace

PdfBook::PdfBook(double raster_scale) : state_(std::make_unique<State>()) {
  // The size given here is replaced before each page is drawn.
  state_->surface = cairo_pdf_surface_create_for_stream(append_to, &bytes_, 1, 1);
  // One unit is a point, 72 to the inch, so a scale of 3.125 gives 225 dpi for rasterised parts.
  cairo_surface_set_fallback_resolution(state_->surface, 72 * raster_scale, 72 * raster_scale);
  state_->painter = cairo_create(state_->surface);
}

PdfBook::~PdfBook() = default;

void PdfBook::add_page(const Document& document, Size points, std::string_view action) {
  if (!state_->painter) fail("{}PDF 已结束", action);
  cairo_pdf_surface_set_size(state_->surface, points.width, points.height);
  const RsvgRectangle viewport{0, 0, points.width, points.height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(document.handle(), state_->painter, &viewport, &error)) {
    const std::string reason = error ? error->message : "";
    if (error) g_error_free(error);
    fail("{}{}", action, reason);
  }
  cairo_show_page(state_->painter);
  fail_on_status(state_->surface, action);
  ++pages_;
}

std::string PdfBook::finish(std::string_view action) {
  if (state_->painter) {
    // A null painter marks the book as finished for `add_page`. The surface must be finished
    // before the bytes are taken, since cairo writes the end of the PDF then.
    cairo_destroy(state_->painter);
    state_->painter = nullptr;
    cairo_surface_finish(state_->surface);
    fail_on_status(state_->surface, action);
  }
  return std::move(bytes_);
}

}  // namespace orvanta::svg
