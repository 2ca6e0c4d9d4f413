// One SVG as librsvg reads it. This module is the only code that reads SVG in order to draw it: the slides' images,
// the slide engine and the figure export all come through here, so they agree on what a drawing looks like.
#pragma once

#include <memory>
#include <string_view>

using RsvgHandle = struct _RsvgHandle;

namespace orvanta::svg {

/// In CSS pixels, at 96 dots per inch.
struct Size {
  double width = 0;
  double height = 0;
};

class Document {
 public:
  /// The text must be UTF-8. The document has no base address, so it loads no file: pictures it shows must be inline.
  /// A failure carries librsvg's reason.
  static Document parse(std::string_view text);

  /// The intrinsic size; a document that gives only a viewBox takes the viewBox's, one that gives neither 100 × 100.
  /// It may be zero.
  Size size() const;
  RsvgHandle* handle() const { return handle_.get(); }

 private:
  struct Release {
    void operator()(RsvgHandle* handle) const;
  };
  explicit Document(RsvgHandle* handle) : handle_(handle) {}

  std::unique_ptr<RsvgHandle, Release> handle_;
};

}  // namespace orvanta::svg
