/*
 * Lays the page thumbnails out in a grid of one to three columns, paints a frame under each and
 * encodes the sheet as PNG. Cells are filled row by row in the order of the items, and the canvas
 * size follows from the same gap and margin that place them.
 */
#include "commands/slides/contact_sheet.h"

#include "base/error.h"
#include "commands/slides/render.h"

namespace orvanta::slides {
namespace {

constexpr int kGap = 18;
constexpr int kMargin = 20;
constexpr svg::Rgb kBackground{244 / 255.0, 244 / 255.0, 241 / 255.0};
constexpr svg::Rgb kFrame{209 / 255.0, 213 / 255.0, 219 / 255.0};
constexpr svg::Rgb kBlockingFrame{1, 85 / 255.0, 0};

}  // namespace

std::string compose_contact_sheet(const std::vector<ContactSheetItem>& items) {
  const int count = static_cast<int>(items.size());
  if (count == 0) fail("无可用页面合成拼图");
  // The row count rounds up: 5 items take 3 columns and (5 + 2) / 3 = 2 rows.
  const int columns = count == 1 ? 1 : count <= 4 ? 2 : 3;
  const int rows = (count + columns - 1) / columns;
  std::optional<svg::Canvas> sheet;
  try {
    sheet = svg::Canvas::blank(columns * kThumbnailWidth + (columns - 1) * kGap + 2 * kMargin,
                               rows * kThumbnailHeight + (rows - 1) * kGap + 2 * kMargin, kBackground);
  } catch (const Error&) {
    fail("创建拼图画布失败");
  }
  for (int k = 0; k < count; ++k) {
    const int x = kMargin + (k % columns) * (kThumbnailWidth + kGap);
    const int y = kMargin + (k / columns) * (kThumbnailHeight + kGap);
    // The frame is a filled rectangle larger than the page on each side; the page drawn over it
    // afterwards leaves a border of 3 or 1 pixels.
    const int outset = items[k].has_blocking ? 3 : 1;
    sheet->fill_rect(x - outset, std::max(y - outset, 0), kThumbnailWidth + 2 * outset, kThumbnailHeight + 2 * outset,
                     items[k].has_blocking ? kBlockingFrame : kFrame);
    sheet->draw_scaled(*items[k].page, x, y, kThumbnailWidth, kThumbnailHeight);
  }
  try {
    return sheet->png();
  } catch (const Error& reason) {
    fail("编码总览拼图 PNG 失败: {}", reason.what());
  }
}

}  // namespace orvanta::slides
