// One slide drawn for its preview: the SVG made drawable, its leaves measured for the layout audit (text clipped at
// the page's edge, the header covered, texts colliding), and the page drawn 1280 pixels wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/path.h"
#include "commands/svg/fonts.h"
#include "commands/svg/leaves.h"
#include "commands/svg/raster.h"

namespace orvanta::slides {

struct SlideRender {
  /// Straight RGBA of the page, for the coverage measure.
  svg::Raster pixmap;
  std::string png;
  /// The page already at contact-sheet size, so that a render keeps no page's pixels longer than it needs them.
  svg::Canvas thumbnail;
  uint32_t width = 1280;
  uint32_t height = 720;
  std::vector<std::string> findings;
};

inline constexpr int kThumbnailWidth = 420;
inline constexpr int kThumbnailHeight = 236;

/// The slide's text as it is drawn: read within the size limit, its namespace prefix and inline formulas resolved.
std::string drawable_slide_text(const Path& slide);

/// `is_cover` and `is_closing` only switch off the header check.
SlideRender render_slide_preview(const Path& slide, const svg::FontSet& fonts, bool is_cover, bool is_closing);

/// A root such as <ns0:svg xmlns:ns0="…svg"> becomes <svg xmlns="…svg">, its prefixed elements plain.
std::string strip_svg_namespace_prefix(std::string text);

/// Each tspan that carries an inline formula becomes plain tspans of its Unicode text, scripts smaller and shifted.
std::string expand_inline_formulas(std::string_view text);

struct LayoutText {
  std::string label;
  uint64_t paint_order = 0;
  svg::Box box;
};

struct LayoutBoxes {
  std::vector<LayoutText> texts;
  std::vector<svg::Leaf> images;
  std::vector<svg::Leaf> shapes;
};

LayoutBoxes collect_layout_boxes(const std::vector<svg::Leaf>& leaves);
std::vector<std::string> audit_slide_layout(const LayoutBoxes& boxes, svg::Size page, bool is_cover, bool is_closing);

/// "&" first, then "<", ">", the double quote and the apostrophe.
std::string escape_xml_text(std::string_view text);

}  // namespace orvanta::slides
