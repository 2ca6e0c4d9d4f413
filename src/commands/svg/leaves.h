// Where each drawn leaf of an SVG lies on the page. Our own pass over the XML names every path, image and text, and
// resolves what librsvg does not tell: visibility, fill, fill opacity, group opacity and clipping, from attributes,
// `style` and simple `<style>` rules. librsvg then measures each named leaf. The same pass inlines local pictures,
// which a document parsed from memory could not load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/path.h"
#include "commands/svg/document.h"

namespace orvanta::svg {

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right > left ? right - left : 0; }
  double height() const { return bottom > top ? bottom - top : 0; }
};

struct Leaf {
  enum class Kind { shape, image, text };
  Kind kind = Kind::shape;
  std::string id;
  /// Of a text: its pieces joined with blanks, white space collapsed.
  std::string text;
  bool visible = true;
  bool filled = false;
  double fill_opacity = 1;
  /// Below a group with a clip path.
  bool clipped = false;
  /// Below a group of opacity 0.01 or less.
  bool faded = false;
  uint64_t paint_order = 0;
  /// On the page, after every transform: the ink of a text, the logical box of the rest.
  Box box;
};

struct MeasurableSvg {
  /// The document with an id on every leaf and local pictures as data URIs.
  std::string text;
  std::vector<Leaf> leaves;
};

/// Pictures are looked up relative to `base`; one that is missing is left as it is.
MeasurableSvg prepare_measurable_svg(std::string_view svg, const Path& base);

/// The same inlining alone, for a document that is only drawn.
std::string inline_local_pictures(std::string_view svg, const Path& base);

/// Fills each leaf's box, with the page as viewport.
void measure_leaves(const Document& document, Size page, std::vector<Leaf>& leaves);

}  // namespace orvanta::svg
