/*
 * Turns the address of a figure into a data URL. The address is checked first and again at every
 * hop, then the type is settled from the response, and the body is read within a size limit.
 * Raster images are encoded unchanged, while SVG goes through rasterize_svg_to_png. Each problem
 * is raised as an error with a message, so there is no empty result to handle.
 */
#include "commands/literature/presentation/figure_image.h"

#include <cmath>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/literature/sources/client.h"
#include "commands/paper/arxiv.h"
#include "commands/svg/raster.h"

namespace orvanta::literature {
namespace {

constexpr size_t kMaxImageBytes = 8'000'000;
constexpr std::string_view kSvgType = "image/svg+xml";
constexpr std::string_view kImageTypes[] = {kSvgType, "image/jpeg", "image/webp", "image/png"};
constexpr double kMinSide = 120;
constexpr double kMaxSide = 2000;

/// Twice and a half the drawing's own size, within bounds, keeping its proportions.
svg::Size canvas_size(svg::Size document) {
  // The lower bound of 1 keeps the divisions below from dividing by zero.
  document = {std::max(1.0, document.width), std::max(1.0, document.height)};
  // A drawing of 400 × 300 becomes 1000 × 750. One of 100 × 1000 is first widened to 640, which
  // would make it 6400 high, so the width is worked out anew from the height limit: 200 × 2000.
  const double width = std::clamp(std::round(2.5 * document.width), 640.0, kMaxSide);
  const double height = std::max(kMinSide, std::round(width * document.height / document.width));
  if (height <= kMaxSide) return {width, height};
  return {std::clamp(std::round(document.width * kMaxSide / document.height), kMinSide, kMaxSide), kMaxSide};
}

std::string rasterize_svg_to_png(std::string_view text) {
  if (!is_valid_utf8(text)) fail("SVG 文本编码无效: invalid UTF-8 sequence");
  return attempt("解析 arXiv SVG 原图失败: ", [&] {
    const svg::Document document = svg::Document::parse(text);
    return svg::Canvas::draw(document, {.canvas = canvas_size(document.size()), .background = svg::Rgb{}}).png();
  });
}

std::string image_type_of(const HttpResponse& response) {
  if (std::string type = response.media_type(); is_one_of(type, kImageTypes)) return type;
  // Reached when the declared type is not in the list, so an SVG served under a generic type is
  // still accepted by its file name.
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
  // The check above covers only the address that was passed in; this one covers where redirects
  // lead.
  request.check_hop = [](const Url& hop) {
    if (!paper::is_arxiv_html_address(hop)) fail("无法读取原图");
  };
  HttpResponse response = client.send(std::move(request));
  if (!response.ok()) fail("无法读取原图");
  const std::string type = image_type_of(response);
  const std::string image = read_body_within(response, kMaxImageBytes, "原图超过可嵌入大小");

  const std::string_view start = trim_start(image, " \t\n\f\r");
  // The content is looked at as well as the type, so SVG markup declared as a raster image is
  // still drawn and not embedded under the wrong type.
  const bool is_svg = type == kSvgType || start.starts_with("<svg") || start.starts_with("<?xml");
  if (is_svg) return base64_data_uri("image/png", rasterize_svg_to_png(image));
  return base64_data_uri(type, image);
}

}  // namespace orvanta::literature
