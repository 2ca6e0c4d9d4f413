// A stretch of an HTML page that is searched without regard to letter case, and read with it.
#pragma once

#include <optional>
#include <string_view>

#include "base/xml.h"

namespace orvanta::literature {

class HtmlSlice {
 public:
  /// `lower` is `text` in ASCII lower case. Both must outlive the slice.
  HtmlSlice(std::string_view text, std::string_view lower) : text_(text), lower_(lower) {}

  std::string_view text() const { return text_; }
  std::string_view lower() const { return lower_; }

  /// What lies before the next `marker`, which this slice then begins after. Without one nothing changes.
  std::optional<HtmlSlice> take_until(std::string_view marker) {
    const size_t at = lower_.find(marker);
    if (at == lower_.npos) return std::nullopt;
    const HtmlSlice taken = part(0, at);
    *this = part(at + marker.size());
    return taken;
  }

  /// Moves on to the content of the next element whose tag begins with `opening`.
  bool enter(std::string_view opening) { return take_until(opening) && take_until(">"); }

  /// From the last `marker` on; all of it without one.
  HtmlSlice from_last(std::string_view marker) const {
    const size_t at = lower_.rfind(marker);
    return part(at == lower_.npos ? 0 : at);
  }

  /// For a slice that holds a tag's attributes.
  std::string_view attribute(std::string_view name) const {
    const auto value = find_attribute(lower_, name);
    return value ? text_.substr(static_cast<size_t>(value->data() - lower_.data()), value->size()) : std::string_view();
  }

  HtmlSlice part(size_t start, size_t length = std::string_view::npos) const {
    return {text_.substr(start, length), lower_.substr(start, length)};
  }

 private:
  std::string_view text_;
  std::string_view lower_;
};

}  // namespace orvanta::literature
