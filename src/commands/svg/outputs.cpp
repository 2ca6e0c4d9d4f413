#include "commands/svg/outputs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <semaphore>

#include <unistd.h>

#include "base/concurrently.h"
#include "base/error.h"
#include "base/guarded.h"
#include "base/text.h"
#include "commands/svg/layout_check.h"
#include "commands/svg/pdf.h"
#include "commands/svg/raster.h"
#include "commands/svg/tiff.h"

namespace orvanta::svg {
namespace {

constexpr size_t kMaxSvgBytes = 8 * 1024 * 1024;
constexpr double kMaxSide = 8192;
constexpr double kMaxPdfRasterScale = 600.0 / 96;

/// What one figure may take at its largest: the 8192-pixel canvas, its copies and the PDF beside them.
constexpr uint64_t kBytesPerRender = 450ull * 1024 * 1024;

/// Renders run side by side only as far as half the machine's memory holds them.
std::counting_semaphore<>& render_slots() {
  static std::counting_semaphore<> slots([] {
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    const uint64_t memory = pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * page_size : 0;
    return static_cast<ptrdiff_t>(std::clamp<uint64_t>(memory / 2 / kBytesPerRender, 1, 64));
  }());
  return slots;
}

Document checked_document(std::string_view text) {
  if (!contains(text, "<svg")) fail("无效 SVG：未找到 <svg 根标签");
  Document document = attempt("解析 SVG 失败（请检查 XML 闭合与属性语法）: ", [&] { return Document::parse(text); });
  const Size size = document.size();
  if (size.width <= 0.5 || size.height <= 0.5) fail("SVG 尺寸无效（width/height 或 viewBox 必须大于 0）");
  return document;
}

/// One user unit a point; parts that cairo must rasterise, such as filters, are drawn at the figure's resolution.
std::string vector_pdf(const Document& document, Size size, uint32_t dpi) {
  PdfBook book(std::clamp(dpi / 96.0, 1.0, kMaxPdfRasterScale));
  book.add_page(document, size, "SVG 转矢量 PDF 失败: ");
  return book.finish("SVG 转矢量 PDF 失败: ");
}

/// The resolution's scale, within the 8192-pixel side and never below a quarter.
double raster_scale(Size size, uint32_t dpi) {
  return std::max(std::min(dpi / 96.0, kMaxSide / std::max(size.width, size.height)), 0.25);
}

std::pair<uint32_t, uint32_t> raster_size(Size size, uint32_t dpi) {
  const double scale = raster_scale(size, dpi);
  const auto side = [scale](double length) {
    const double pixels = std::min(std::round(scale * length), kMaxSide);
    return std::max<uint32_t>(1, static_cast<uint32_t>(pixels));
  };
  return {side(size.width), side(size.height)};
}

}  // namespace

SvgRenderOutput render_svg_outputs(std::string_view text, const FigureRequest& request) {
  if (text.size() - std::min(text.size(), request.inline_picture_bytes) > kMaxSvgBytes)
    fail("SVG 内容超过 {} MB 上限", kMaxSvgBytes / 1024 / 1024);
  text = trim(text);
  render_slots().acquire();
  const ScopeExit release([] { render_slots().release(); });
  const Document document = checked_document(text);
  SvgRenderOutput output{.svg_size = document.size()};
  output.layout_report = diagnose_svg_layout(text, output.svg_size);
  std::tie(output.raster_width, output.raster_height) = raster_size(output.svg_size, request.dpi);
  const Canvas canvas = Canvas::draw(
      document, {.canvas = {static_cast<double>(output.raster_width), static_cast<double>(output.raster_height)},
                 .scale = raster_scale(output.svg_size, request.dpi),
                 .background = request.transparent ? std::nullopt : std::optional(Rgb{})});
  // Encoding touches only pixels, so it overlaps the PDF, which needs this thread's fonts.
  auto png = start_concurrently([&canvas] { return canvas.png(); });
  output.pdf = vector_pdf(document, output.svg_size, request.dpi);
  if (request.export_tiff) {
    output.tiff = encode_rgb_tiff(output.raster_width, output.raster_height, canvas.rgb_over_white(), request.dpi);
  }
  output.png = png.get();
  return output;
}

}  // namespace orvanta::svg
