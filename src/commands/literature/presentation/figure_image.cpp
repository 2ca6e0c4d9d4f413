#include "commands/literature/presentation/figure_image.h"

#include <librsvg/rsvg.h>

#include <cmath>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/literature/sources/client.h"
#include "commands/paper/arxiv.h"

namespace orvanta::literature {
namespace {

constexpr size_t kMaxImageBytes = 8'000'000;
constexpr std::string_view kSvgType = "image/svg+xml";
constexpr std::string_view kImageTypes[] = {kSvgType, "image/jpeg", "image/webp", "image/png"};
constexpr double kMinSide = 120;
constexpr double kMaxSide = 2000;

template <class T, auto release>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(release), release>>;

struct Size {
  double width;
  double height;
};

void check_svg(bool succeeded, GError* const& error) {
  const Owned<GError, g_error_free> reason(error);
  if (!succeeded) fail("解析 arXiv SVG 原图失败: {}", reason ? reason->message : "");
}

Size document_size(RsvgHandle* document) {
  Size size{100, 100};
  gboolean has_view_box = false;
  RsvgRectangle view_box;
  rsvg_handle_get_intrinsic_dimensions(document, nullptr, nullptr, nullptr, nullptr, &has_view_box, &view_box);
  if (has_view_box) size = {view_box.width, view_box.height};
  if (Size own; rsvg_handle_get_intrinsic_size_in_pixels(document, &own.width, &own.height)) size = own;
  return {std::max(1.0, size.width), std::max(1.0, size.height)};
}

Size canvas_size(Size document) {
  const double width = std::clamp(std::round(2.5 * document.width), 640.0, kMaxSide);
  const double height = std::max(kMinSide, std::round(width * document.height / document.width));
  if (height <= kMaxSide) return {width, height};
  return {std::clamp(std::round(document.width * kMaxSide / document.height), kMinSide, kMaxSide), kMaxSide};
}

std::string encode_png(cairo_surface_t* surface) {
  std::string png;
  const cairo_write_func_t append = [](void* target, const unsigned char* data, unsigned size) {
    static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), size);
    return CAIRO_STATUS_SUCCESS;
  };
  if (const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &png)) {
    fail("编码 arXiv 原图 PNG 失败: {}", cairo_status_to_string(status));
  }
  return png;
}

std::string rasterize_svg_to_png(std::string_view svg) {
  if (!is_valid_utf8(svg)) fail("SVG 文本编码无效: invalid UTF-8 sequence");
  // An XML declaration is accepted only at the very start.
  svg = trim_start(svg);
  GError* error = nullptr;
  // A document without a base address can load no file.
  const Owned<RsvgHandle, g_object_unref> document(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.empty() ? "" : svg.data()), svg.size(), &error));
  check_svg(document != nullptr, error);
  rsvg_handle_set_dpi(document.get(), 96);

  const Size size = document_size(document.get());
  const Size canvas = canvas_size(size);
  const Owned<cairo_surface_t, cairo_surface_destroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(canvas.width), static_cast<int>(canvas.height)));
  if (cairo_surface_status(surface.get())) fail("创建 SVG 光栅画布 {}x{} 失败", canvas.width, canvas.height);
  const Owned<cairo_t, cairo_destroy> painter(cairo_create(surface.get()));
  cairo_set_source_rgb(painter.get(), 1, 1, 1);
  cairo_paint(painter.get());
  cairo_scale(painter.get(), canvas.width / size.width, canvas.height / size.height);
  const RsvgRectangle viewport{0, 0, size.width, size.height};
  check_svg(rsvg_handle_render_document(document.get(), painter.get(), &viewport, &error), error);
  return encode_png(surface.get());
}

std::string image_type_of(const HttpResponse& response) {
  if (std::string type = response.media_type(); is_one_of(type, kImageTypes)) return type;
  if (ascii_lower(response.url().path).ends_with(".svg")) return std::string(kSvgType);
  fail("不支持该原图格式");
}

}  // namespace

std::string nerith_presentation_image(LiteratureState& state, const std::string& url) {
  const auto address = Url::try_parse(url);
  if (!address) fail("无效的原图链接");
  if (!paper::is_arxiv_html_address(*address)) fail("原图须来自 arXiv HTML");

  const LiteratureClient client(state);
  HttpRequest request = client.prepare(address->text, {.timeout = 20s});
  request.check_hop = [](const Url& hop) {
    if (!paper::is_arxiv_html_address(hop)) fail("无法读取原图");
  };
  HttpResponse response = client.send(std::move(request));
  if (!response.ok()) fail("无法读取原图");
  const std::string type = image_type_of(response);
  const std::string image = read_body_within(response, kMaxImageBytes, "原图超过可嵌入大小");

  const std::string_view start = trim_start(image, " \t\n\f\r");
  const bool is_svg = type == kSvgType || start.starts_with("<svg") || start.starts_with("<?xml");
  if (is_svg) return "data:image/png;base64," + base64_encode(rasterize_svg_to_png(image));
  return fmt::format("data:{};base64,{}", type, base64_encode(image));
}

}  // namespace orvanta::literature
