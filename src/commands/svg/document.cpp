#include "commands/svg/document.h"

#include <librsvg/rsvg.h>

#include <algorithm>

#include "base/error.h"
#include "base/text.h"

namespace orvanta::svg {

void Document::Release::operator()(RsvgHandle* handle) const { g_object_unref(handle); }

Document Document::parse(std::string_view text) {
  if (!is_valid_utf8(text)) fail("invalid UTF-8 sequence");
  // An XML declaration is accepted only at the very start.
  text = trim_start(text);
  GError* error = nullptr;
  // Without the flag, the XML reader refuses an attribute beyond 10 MB, which a figure's embedded picture can reach.
  GInputStream* stream = g_memory_input_stream_new_from_data(text.empty() ? "" : text.data(), text.size(), nullptr);
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAG_UNLIMITED, nullptr, &error);
  g_object_unref(stream);
  if (!handle) {
    const std::string reason = error ? error->message : "";
    if (error) g_error_free(error);
    fail("{}", reason);
  }
  rsvg_handle_set_dpi(handle, 96);
  return Document(handle);
}

Size Document::size() const {
  Size size{100, 100};
  gboolean has_view_box = false;
  RsvgRectangle view_box;
  rsvg_handle_get_intrinsic_dimensions(handle(), nullptr, nullptr, nullptr, nullptr, &has_view_box, &view_box);
  if (has_view_box) size = {view_box.width, view_box.height};
  if (Size own; rsvg_handle_get_intrinsic_size_in_pixels(handle(), &own.width, &own.height)) size = own;
  return size;
}

}  // namespace orvanta::svg
