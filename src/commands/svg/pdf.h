// A PDF built in memory one SVG a page. Text stays text, with the faces it is drawn in embedded as subsets; what
// cairo cannot keep as vectors, such as filters, is drawn at the fallback resolution. Figures make one page of it,
// decks one page a slide.
#pragma once

#include <memory>
#include <string>

#include "commands/svg/document.h"

namespace orvanta::svg {

class PdfBook {
 public:
  /// `raster_scale` times 72 dots per inch is the resolution of the parts that must be rasterised.
  explicit PdfBook(double raster_scale = 1.0);
  PdfBook(const PdfBook&) = delete;
  PdfBook& operator=(const PdfBook&) = delete;
  ~PdfBook();

  /// Draws the document to fill a new page of `points`; a failure reads `action` and librsvg's reason.
  void add_page(const Document& document, Size points, std::string_view action);
  size_t page_count() const { return pages_; }
  /// Ends the file; no page may be added after it.
  std::string finish(std::string_view action);

 private:
  struct State;
  std::string bytes_;
  std::unique_ptr<State> state_;
  size_t pages_ = 0;
};

}  // namespace orvanta::svg
