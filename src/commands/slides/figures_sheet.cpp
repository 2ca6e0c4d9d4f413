/*
 * Draws a numbered contact sheet of the pictures in a deck's assets and images folders and saves
 * it as a PNG under sources. The pictures are gathered and sorted, laid out as an SVG grid,
 * rendered and written, and the path is returned with the deck's prefix. The SVG refers to
 * pictures relative to the sources folder, so that folder is also the base when they are inlined.
 */
#include <map>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/slides/commands.h"
#include "commands/slides/deck.h"
#include "commands/slides/render.h"
#include "commands/svg/fonts.h"
#include "commands/svg/leaves.h"
#include "commands/svg/raster.h"

namespace orvanta::slides {
namespace {

constexpr size_t kMostFigures = 24;
constexpr std::string_view kFigureExtensions[] = {"png", "jpg", "jpeg", "webp", "gif", "svg"};

// The file name feeds the caption; the reference is the path as seen from the sources folder.
struct Figure {
  std::string name;
  std::string reference;
};

// Keyed by lower-case name, so "assets/Logo.PNG" and "images/logo.png" make one figure; images is
// read second and wins.
std::vector<Figure> gather_figures(const Path& deck) {
  std::map<std::string, Figure> by_name;
  for (const char* folder : {"assets", "images"}) {
    std::vector<DirEntry> entries;
    // A missing folder counts as empty.
    if_possible([&] { entries = list_dir(deck / folder); });
    for (const DirEntry& entry : entries) {
      const std::string lowered = ascii_lower(entry.name);
      const size_t dot = lowered.rfind('.');
      const std::string extension = dot == std::string::npos ? "" : lowered.substr(dot + 1);
      // Names with a leading underscore are left out, as are those that aren't valid UTF-8, which
      // couldn't go into the SVG text.
      if (!is_valid_utf8(entry.name) || entry.name.starts_with('_') ||
          !is_one_of(std::string_view(extension), kFigureExtensions) || !is_file(deck / folder / entry.name)) {
        continue;
      }
      by_name[lowered] = {entry.name, fmt::format("../{}/{}", folder, entry.name)};
    }
  }
  std::vector<Figure> figures;
  for (auto& [key, figure] : by_name) figures.push_back(std::move(figure));
  std::ranges::stable_sort(figures, natural_less, &Figure::name);
  // Cut after sorting, so the sheet shows the first 24 in name order.
  if (figures.size() > kMostFigures) figures.resize(kMostFigures);
  return figures;
}

// At most 34 characters of name: a longer one keeps 31 and gets three dots.
std::string caption_of(size_t number, const std::string& name) {
  if (char_count(name) > 34) return fmt::format("{:02}. {}...", number, first_chars(name, 31));
  return fmt::format("{:02}. {}", number, name);
}

std::string sheet_svg(const std::vector<Figure>& figures, int width, int height, int columns) {
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {0} {1}\" width=\"{0}\" height=\"{1}\" "
      "font-family=\"Consolas, Microsoft YaHei, Arial, sans-serif\">\n"
      "  <rect x=\"0\" y=\"0\" width=\"{0}\" height=\"{1}\" fill=\"#F4F5F7\"/>\n"
      "  <text x=\"{2}\" y=\"{3}\" font-size=\"16\" font-weight=\"bold\" fill=\"#0F172A\">Deck Figures Overview ({4} "
      "images — reference via ../images/&lt;name&gt;)</text>\n",
      width, height, 20, 40, figures.size());
  for (size_t k = 0; k < figures.size(); ++k) {
    // A card is 300 × 208 with gaps of 16, hence steps of 316 and 224. With three columns, k = 5
    // lands in column 2, row 1, at x = 652, y = 280.
    const int x = 20 + 316 * static_cast<int>(k % columns);
    const int y = 56 + 224 * static_cast<int>(k / columns);
    svg += fmt::format(
        "  <rect x=\"{0}\" y=\"{1}\" width=\"300\" height=\"208\" rx=\"6\" fill=\"#FFFFFF\" stroke=\"#CBD5E1\" "
        "stroke-width=\"1\"/>\n"
        "  <image href=\"{2}\" x=\"{3}\" y=\"{4}\" width=\"284\" height=\"164\" preserveAspectRatio=\"xMidYMid "
        "meet\"/>\n"
        "  <rect x=\"{0}\" y=\"{5}\" width=\"300\" height=\"28\" fill=\"#F8FAFC\"/>\n"
        "  <text x=\"{6}\" y=\"{7}\" font-size=\"12\" font-weight=\"bold\" fill=\"#1E293B\">{8}</text>\n",
        x, y, escape_xml_text(figures[k].reference), x + 8, y + 8, y + 180, x + 10, y + 198,
        escape_xml_text(caption_of(k + 1, figures[k].name)));
  }
  return svg + "</svg>";
}

}  // namespace

std::optional<std::string> build_figures_sheet(const std::string& workspace_dir, const std::string& deck_dir) {
  const ResolvedDeckDir deck = resolve_deck_dir(workspace_dir, deck_dir);
  const std::vector<Figure> figures = gather_figures(deck.path);
  // One picture or none needs no sheet; this is no failure.
  if (figures.size() < 2) return std::nullopt;
  const int columns = figures.size() < 7 ? 3 : 4;
  // Rounded up: 7 figures in 4 columns take 2 rows.
  const int rows = static_cast<int>((figures.size() + columns - 1) / columns);
  // Three columns give 972: the last card ends at 952, leaving the same 20 as on the left.
  const int width = 316 * columns + 24;
  // Two rows give 508: the cards start at 56, below the title, and end at 488.
  const int height = 208 * rows + 16 * (rows - 1) + 76;
  const Path sources = deck.path / "sources";
  try {
    create_dirs(sources);
  } catch (const std::exception& reason) {
    fail("创建 sources 目录失败: {}", reason.what());
  }
  const svg::UseFonts fonts(*svg::FontSet::installed());
  std::optional<svg::Document> document;
  try {
    document = svg::Document::parse(svg::inline_local_pictures(sheet_svg(figures, width, height, columns), sources));
  } catch (const Error& reason) {
    fail("生成原图总览拼图 SVG 失败: {}", reason.what());
  }
  std::optional<svg::Canvas> canvas;
  try {
    canvas = svg::Canvas::draw(
        *document,
        {.canvas = {static_cast<double>(width), static_cast<double>(height)}, .scale = 1.0, .background = svg::Rgb{}});
  } catch (const Error&) {
    fail("创建原图总览画布失败");
  }
  std::string png;
  try {
    png = canvas->png();
  } catch (const Error& reason) {
    fail("编码 _figures-sheet.png 失败: {}", reason.what());
  }
  try {
    fs::write_file_atomic(sources / "_figures-sheet.png", png);
  } catch (const std::exception& reason) {
    fail("写入 _figures-sheet.png 失败: {}", reason.what());
  }
  return deck_prefix(deck) + "sources/_figures-sheet.png";
}

}  // namespace orvanta::slides
