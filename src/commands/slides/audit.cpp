/*
 * Scores slides and whole decks from facts gathered elsewhere. Pixel coverage is measured first,
 * on a grid laid over the rendered slide, and reaches the slide audit as part of its facts. That
 * audit collects blocking issues and warnings and takes points off for both. The deck audit
 * compares slides with one another and gathers its own penalty, and the deck score takes that
 * penalty from the average of the slide scores. Warnings and penalties are separate: on a slide
 * each warning costs points by itself, in a deck only the penalty counts.
 */
#include "commands/slides/audit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/ranges.h>

#include "base/text.h"

namespace orvanta::slides {
namespace {

constexpr int kRows = 12;
constexpr int kColumns = 24;

// Tallies for one grid cell. The two sets hold the distinct horizontal and vertical bands in which
// ink was seen, so their sizes tell how far it spreads.
struct Cell {
  uint32_t samples = 0;
  uint32_t ink = 0;
  std::set<uint32_t> vertical, horizontal;

  bool occupied() const {
    if (samples == 0) return false;
    const double ratio = static_cast<double>(ink) / samples;
    // Of 100 samples, 10 with ink are enough. With 6, the ink must also touch five bands each way,
    // which lets in thin but spread-out content such as text and keeps out a single thin line.
    return ratio >= 0.1 || (ratio >= 0.055 && vertical.size() >= 5 && horizontal.size() >= 5);
  }
};

uint32_t add_points(uint32_t total, uint32_t points) {
  // Stops at the maximum, because a wrapped total would turn a huge penalty into a small one.
  return total > UINT32_MAX - points ? UINT32_MAX : total + points;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator, size_t limit = SIZE_MAX) {
  std::vector<std::string> kept(items.begin(), items.begin() + static_cast<ptrdiff_t>(std::min(limit, items.size())));
  return fmt::format("{}", fmt::join(kept, separator));
}

void blocking_of(const SlideFacts& facts, std::vector<std::string>& issues) {
  // The scan is used without a test, so facts.scan must point to one.
  const SlideSvgScan& scan = *facts.scan;
  if (!scan.broken_images.empty()) issues.push_back("断图（本地文件不存在）：" + joined(scan.broken_images, ", "));
  if (!scan.remote_images.empty()) {
    issues.push_back("禁止使用外部在线图片链接（须落地到 assets/ 或 images/）：" + joined(scan.remote_images, ", "));
  }
  if (!scan.raw_math.empty()) {
    issues.push_back(fmt::format(
        "检测到未排版裸数学记号/LaTeX（{}）：标题与正文行内公式须包裹在 <tspan data-pptx-inline-formula=\"...\"> 中，"
        "块级公式须放入 <g data-pptx-replace-with=\"formula\">，禁止裸写下划线或上标字符",
        joined(scan.raw_math, ", ")));
  }
  // Each checker error and geometry finding is an issue of its own, while the lists above become
  // one issue each however long they are. This matters for the score, which counts issues.
  for (const std::string& error : facts.checker_errors) issues.push_back("SVG 校验错误: " + error);
  for (const std::string& finding : facts.geometry_findings) issues.push_back(finding);
}

uint32_t coverage_warnings(const SlideFacts& facts, std::vector<std::string>& warnings) {
  // The first and last slides may be sparse, so neither test applies to them.
  if (facts.cover() || facts.last()) return 0;
  if (facts.coverage.ratio < 0.16) {
    warnings.push_back(
        fmt::format("非背景像素仅占 {:.1f}%，版面偏空简陋，建议采用平贴建筑感分区面 + "
                    "底部结论/路线图带或放大实证主图充实画面",
                    facts.coverage.ratio * 100));
    // Returning here means an almost empty slide isn't warned a second time for the blank area at
    // its bottom.
    return 4;
  }
  if (facts.coverage.bottom_void_px >= 200) {
    warnings.push_back(
        fmt::format("底部存在约 {}px 连续空白区（头重脚轻），建议在 y=470..644 "
                    "增补全宽结论带、量化对比带或路线图模块（参考 03_data_story.svg / "
                    "08_conclusions_outlook.svg）",
                    facts.coverage.bottom_void_px));
    // From 200 to 219 px there is a warning without an extra penalty, so it costs only the four
    // points that each warning does.
    return facts.coverage.bottom_void_px >= 220 ? 6 : 0;
  }
  return 0;
}

uint32_t style_warnings(const SlideFacts& facts, std::vector<std::string>& warnings) {
  const SlideSvgScan& scan = *facts.scan;
  // These points come on top of the four that audit_slide takes for each warning. A text stack,
  // for example, costs 10 + 4 = 14.
  uint32_t penalty = 0;
  if (!scan.complex_inline_formulas.empty()) {
    warnings.push_back(
        fmt::format("检测到含分式或复杂多项等式的行内公式（{}），建议升级为块级 <g "
                    "data-pptx-replace-with=\"formula\"> 展板以走高清 STIX 矢量与原生 OMML",
                    joined(scan.complex_inline_formulas, ", ", 2)));
  }
  if (scan.longest_text_stack >= 5) {
    warnings.push_back(
        fmt::format("正文出现 {} 行连续同字号纯文本堆砌（无卡片/小标题/视觉分层），"
                    "建议拆分为结构化卡片、参数表或视觉要点块",
                    scan.longest_text_stack));
    penalty += 10;
  }
  if (scan.real_image_count >= 4) {
    warnings.push_back(
        fmt::format("单页嵌入 {} 张独立图片，易造成坐标轴字号过小与视觉拥挤，建议拆页或精选 1–2 "
                    "张核心主图放大展示",
                    scan.real_image_count));
    penalty += 2;
  }
  if (facts.cover() && facts.total >= 4 && !facts.roundtrip && scan.real_image_count == 0 &&
      scan.vector_shape_count <= 3) {
    warnings.push_back(
        "封面页缺少真实主视觉（既无嵌入图片也无高完成度主视觉图形），请调用 nerith_nerith_ppt_generate_image 生成 "
        "16:9 无文字深色封面图或 nerith_nerith_ppt_fetch_stock_image 检索高清实拍图，套用 editorial_bleed "
        "全出血渐变暗幕骨架");
    penalty += 8;
  }
  if (scan.serif_title_count > 0) {
    warnings.push_back(
        "标题字体包含 Windows 细宋体 SimSun/宋体（易显陈旧报纸风），请改用 PPT "
        "安全现代无衬线字体栈（Segoe UI, Microsoft YaHei, PingFang SC, sans-serif）");
    penalty += 5;
  }
  if (scan.thin_bar_count >= 2) {
    warnings.push_back(
        fmt::format("检测到 {} 处 AI 味装饰细色条（卡片左侧 2–7px 竖条或标题下短横线），"
                    "请改用编辑部级强调手法：色面明暗反差、字号/字重极差、超大编号、90/10 "
                    "单点高饱和聚焦或图内直接标注",
                    scan.thin_bar_count));
    penalty += 4;
  }
  // At most three checker warnings are passed on, which limits their cost to 12 points.
  for (size_t index = 0; index < std::min<size_t>(3, facts.checker_warnings.size()); ++index) {
    warnings.push_back(facts.checker_warnings[index]);
  }
  return penalty;
}

void repeated_layouts(const std::vector<const DeckSlideInfo*>& body, DeckAudit& deck) {
  // Each pass takes one whole run of equal layouts and continues behind it, so a run of six gives
  // one warning, not several overlapping ones. For layouts A, A, A, B on slides 2 to 5 it reports
  // P02–P04.
  for (size_t start = 0; start < body.size();) {
    size_t end = start + 1;
    while (end < body.size() && body[end]->layout_signature == body[start]->layout_signature) ++end;
    if (end - start >= 3) {
      deck.warnings.push_back(fmt::format(
          "第 P{:02}–P{:02} 连续 {} 页复用同质化版式骨架（{}），请结合 sources/DESIGN_DNA.md "
          "交替切换高级矢量拓扑组件（components/01 同心辐射环、02 技术路线泳道、03 闭环花瓣、04 对冲推演带、05 "
          "折角绶带卡、06 筛选漏斗、07 全景上图下三列）",
          body[start]->number, body[end - 1]->number, end - start, body[start]->layout_signature));
      deck.penalty = add_points(deck.penalty, 6);
    }
    start = end;
  }
}

void background_polarity(const std::vector<const DeckSlideInfo*>& body, uint64_t total, DeckAudit& deck) {
  std::vector<std::string> dark, light;
  for (const DeckSlideInfo* slide : body) (slide->dark_background ? dark : light).push_back(slide_label(slide->number));
  if (dark.empty() || light.empty()) return;
  // The smaller group is named as the odd one. On a tie the comparison is false, so the dark
  // slides are listed.
  const bool light_is_odd = light.size() < dark.size();
  deck.blocking_issues.push_back(fmt::format(
      "正文页背景极性不统一：主体正文为{}，但第 {} 出现{}；学术汇报正文（P02–P{:02}）须 100% "
      "保持同一背景极性（仅封面 P01 与可选末页允许深色全出血主视觉），章节页请改用浅底 02_section_roadmap.svg",
      light_is_odd ? "统一深色底" : "统一浅色底", joined(light_is_odd ? light : dark, ", "),
      light_is_odd ? "突兀浅色底板" : "突兀深色/黑色底板", total == 0 ? 0 : total - 1));
  deck.penalty = add_points(deck.penalty, 8);
}

void repeated_cover_figures(const std::vector<DeckSlideInfo>& slides, DeckAudit& deck) {
  const auto cover = std::ranges::find(slides, uint64_t{1}, &DeckSlideInfo::number);
  // Two shared figures are needed for a warning, so a cover with fewer can't cause one.
  if (cover == slides.end() || cover->big_numbers.size() < 2) return;
  for (const DeckSlideInfo& slide : slides) {
    if (slide.number < 2) continue;
    std::vector<std::string> shared;
    for (const std::string& figure : cover->big_numbers) {
      if (std::ranges::find(slide.big_numbers, figure) != slide.big_numbers.end()) shared.push_back(figure);
    }
    if (shared.size() < 2) continue;
    deck.warnings.push_back(
        fmt::format("第 P01 封面与第 P{:02} 重复展示相同的大号数字指标（{}），"
                    "请避免跨页复抄同一组 KPI，让每页推进独立论点",
                    slide.number, joined(shared, ", ")));
    deck.penalty = add_points(deck.penalty, 4);
    // Only the first slide that repeats the figures is reported, so the penalty is applied once
    // per deck.
    return;
  }
}

}  // namespace

// Expects four bytes per pixel, row by row, for the full width and height. Returns the share of
// occupied cells and the height of the blank area near the bottom.
Coverage measure_coverage(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  // Below one pixel per cell the grid has no meaning. The limit also keeps the sample at (4, 4)
  // inside the image.
  if (width < 24 || height < 12) return {};
  const auto pixel = [&](uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
  // One pixel near the top left corner stands for the background, so a slide with something drawn
  // there is measured against that colour.
  const uint8_t* background = pixel(4, 4);
  const uint32_t cell_height = height / kRows;
  const uint32_t cell_width = width / kColumns;
  std::vector<int> occupied_per_row(kRows, 0);
  int occupied = 0;
  for (int row = 0; row < kRows; ++row) {
    const uint32_t top = row * cell_height;
    // The last row and column take what the division leaves over. At a height of 725 cells are 60
    // px high and the last row runs from 660 to 725.
    const uint32_t bottom = row == kRows - 1 ? height : top + cell_height;
    for (int column = 0; column < kColumns; ++column) {
      const uint32_t left = column * cell_width;
      const uint32_t right = column == kColumns - 1 ? width : left + cell_width;
      Cell cell;
      // Every second pixel in both directions is enough for a ratio and reads about a quarter of
      // the image.
      for (uint32_t y = top; y < bottom; y += 2) {
        for (uint32_t x = left; x < right; x += 2) {
          ++cell.samples;
          const uint8_t* p = pixel(x, y);
          // Sums the differences of the three colour channels and ignores alpha. A total under 30
          // counts as background.
          const int difference =
              std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]);
          if (difference < 30) continue;
          ++cell.ink;
          // Divides a normal cell into 32 bands: in a 60 px cell, offset 30 falls in band 16. The
          // last row can be higher than cell_height and go past band 31, so the value is capped at
          // 63.
          cell.vertical.insert(std::min<uint32_t>(63, (y - top) * 32 / std::max<uint32_t>(cell_height, 1)));
          cell.horizontal.insert(std::min<uint32_t>(63, (x - left) * 32 / std::max<uint32_t>(cell_width, 1)));
        }
      }
      if (cell.occupied()) {
        ++occupied;
        ++occupied_per_row[row];
      }
    }
  }
  uint32_t blank_rows = 0;
  // Counts upwards from row 10 and stops at the first row with two or more occupied cells. The
  // bottom row, 11, is not looked at. In a 720 px image, blank rows 10 to 7 give 4 * 60 = 240 px.
  for (int row = 10; row >= 2 && occupied_per_row[row] <= 1; --row) ++blank_rows;
  // Rounding comes before the comparison with 0.16: 46 of 288 cells become 0.16 and pass, while 45
  // become 0.156 and bring a warning.
  return {std::round(static_cast<double>(occupied) / (kRows * kColumns) * 1000) / 1000, blank_rows * cell_height};
}

SlideAudit audit_slide(const SlideFacts& facts) {
  SlideAudit audit{.content_coverage_ratio = facts.coverage.ratio,
                   .bottom_dead_void_px = facts.coverage.bottom_void_px,
                   .has_real_image = facts.scan->real_image_count > 0,
                   .real_image_count = facts.scan->real_image_count,
                   .formula_count = facts.scan->formula_count};
  blocking_of(facts, audit.blocking_issues);
  // Both calls append to audit.warnings, so they must run before the score counts them.
  uint32_t penalty = coverage_warnings(facts, audit.warnings);
  penalty += style_warnings(facts, audit.warnings);
  // One issue, two warnings and a penalty of 6 give 96 - 24 - 8 - 6 = 58. The sum is signed
  // because many issues take it below zero, and the clamp then raises it to 10.
  const int64_t score = 96 - 24 * static_cast<int64_t>(audit.blocking_issues.size()) -
                        4 * static_cast<int64_t>(audit.warnings.size()) - penalty;
  audit.score = static_cast<uint32_t>(std::clamp<int64_t>(score, 10, 100));
  return audit;
}

DeckAudit audit_deck(const std::vector<DeckSlideInfo>& slides, uint64_t total, bool roundtrip) {
  DeckAudit deck;
  std::vector<const DeckSlideInfo*> body;
  for (const DeckSlideInfo& slide : slides) {
    // The body leaves out the first and last slides, whose design may differ from the rest.
    if (slide.number >= 2 && slide.number < total) body.push_back(&slide);
  }
  if (total >= 4) {
    repeated_layouts(body, deck);
    std::set<std::string> layouts;
    for (const DeckSlideInfo* slide : body) layouts.insert(slide->layout_signature);
    if (body.size() >= 8 && layouts.size() < 4) {
      deck.warnings.push_back(
          fmt::format("整套正文 {} 页仅出现 {} 种空间版式骨架，结构过于单一；请组合采用 "
                      "zelmar-slides/components/01..07.svg 高级几何拓扑与原生图表",
                      body.size(), layouts.size()));
      deck.penalty = add_points(deck.penalty, 5);
    }
    if (total >= 6 && std::ranges::none_of(slides, &DeckSlideInfo::rich_visual)) {
      deck.warnings.push_back(
          "全套幻灯片均停留在纯平涂矩形+细灰线极简框架（0 页使用建筑色面层次、矢量图示或行内排版强调），"
          "视觉层次过于单调，建议复用 templates/01..08.svg 学术原型");
      // Sets a flag instead of adding a penalty: deck_score uses it as a ceiling.
      deck.flat_design = true;
    }
  }
  if (!roundtrip && body.size() >= 3) background_polarity(body, total, deck);
  repeated_cover_figures(slides, deck);
  return deck;
}

uint32_t deck_score(const std::vector<uint32_t>& slide_scores, const DeckAudit& deck) {
  if (slide_scores.empty()) return 0;
  uint64_t sum = 0;
  for (const uint32_t score : slide_scores) sum += score;
  // Integer division drops the fraction: 90 and 85 average 87, and a penalty of 6 leaves 81.
  const uint64_t average = sum / slide_scores.size();
  // The comparison guards the unsigned subtraction, which would wrap if the penalty were larger
  // than the average.
  uint32_t score = average > deck.penalty ? static_cast<uint32_t>(average - deck.penalty) : 0;
  // The ceiling applies after the penalty, so a flat deck that scored lower already loses nothing
  // more.
  if (deck.flat_design) score = std::min<uint32_t>(score, 82);
  return score;
}

// Pads to at least two digits: 3 gives "P03" and 120 gives "P120".
std::string slide_label(uint64_t number) { return fmt::format("P{:02}", number); }

}  // namespace orvanta::slides
