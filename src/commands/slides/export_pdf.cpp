/*
 * Draws the deck's slides one after another into a PDF held in memory and writes it to the output
 * folder at the end. A slide that fails to parse or draw ends the export before anything is
 * written there. Progress goes out as an event ahead of each page.
 */
#include "commands/slides/export_pdf.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/slides/deck.h"
#include "commands/slides/events.h"
#include "commands/slides/export.h"
#include "commands/slides/render.h"
#include "commands/slides/render_deck.h"
#include "commands/svg/leaves.h"
#include "commands/svg/pdf.h"

namespace orvanta::slides {
namespace {

/// CSS pixels are 96 to the inch, PDF points 72.
constexpr double kPointsPerPixel = 72.0 / 96.0;

/// Filters and other parts that cairo rasterises are drawn at 192 dots per inch, sharp on a projector.
constexpr double kRasterScale = 2.0;

// Pictures are put into the SVG text first, found relative to the slide's own folder.
void add_slide(svg::PdfBook& book, const Path& slide) {
  const std::string text = svg::inline_local_pictures(drawable_slide_text(slide), slide.parent_path());
  std::optional<svg::Document> document;
  try {
    document = svg::Document::parse(text);
  } catch (const Error& reason) {
    fail("解析 SVG 失败 ({}): {}", slide.native(), reason.what());
  }
  const svg::Size size = document->size();
  // A 1280 × 720 slide gives 960 × 540 points. Sides below one pixel count as one, so a page can't
  // have a zero size.
  const svg::Size points{std::max(size.width, 1.0) * kPointsPerPixel, std::max(size.height, 1.0) * kPointsPerPixel};
  book.add_page(*document, points, fmt::format("绘制 {} 失败: ", slide.filename().native()));
}

}  // namespace

PdfExportResult ppt_export_pdf(App& app, const Path& workspace, std::string_view deck_dir) {
  const ResolvedDeckDir deck = resolve_deck_dir(workspace, deck_dir);
  const EngineEvents events{app, "ppt_export_pdf", workspace.native(), deck.relative};
  sync_deck_image_folders(deck.path);
  const DeckSlides slides = list_deck_slides(deck.path);
  if (slides.slides.empty()) {
    fail("演示目录 {0} 中尚未找到 SVG 幻灯片（请先在 {0}/svg_output/ 下创建 slide_01.svg 等文件）", deck.relative);
  }
  // If the deck's font database can't be loaded, the installed fonts serve instead.
  const auto fonts =
      if_possible([&] { return load_deck_font_database(deck.path); }).value_or(svg::FontSet::installed());
  // Has to stay in scope while the pages are drawn.
  const svg::UseFonts use_fonts(*fonts);
  svg::PdfBook book(kRasterScale);
  for (const Path& slide : slides.slides) {
    // The page isn't added yet, hence the plus one.
    events.status(fmt::format("正在写入第 {} / {} 页 PDF...", book.page_count() + 1, slides.slides.size()));
    add_slide(book, slide);
  }
  const std::string pdf = book.finish("写入 PDF 失败: ");

  // With no name given, title or "deck" decides, as in an unnamed PowerPoint export.
  const std::string name = export_name(std::nullopt, deck.path);
  const std::string path = fmt::format("{}output/{}.pdf", deck_prefix(deck), name);
  try {
    fs::write_file_creating_parents(deck.path / "output" / (name + ".pdf"), pdf);
  } catch (const std::exception& reason) {
    fail("写入 {} 失败: {}", path, reason.what());
  }
  const std::string summary = fmt::format("已导出逐页矢量 PDF {}（{} 页，{} KB）", path, book.page_count(),
                                          std::max<uint64_t>(1, pdf.size() / 1024));
  events.send("completed", summary, summary, path);
  return {.deck_dir = deck.relative,
          .output_path = path,
          .slide_count = book.page_count(),
          .size_bytes = pdf.size(),
          .summary = summary};
}

}  // namespace orvanta::slides
