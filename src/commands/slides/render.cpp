/*
 * Turns one slide's SVG file into a PNG, raw pixels, a thumbnail and a list of layout findings.
 * The text is first rewritten as a plain string, prefix removal before formula expansion, and both
 * rewrites hand back what they don't recognise unchanged. The result is parsed once, and that one
 * document serves both measuring and drawing. The measured leaves are sifted into texts, images
 * and shapes, which the audit compares in the page's own units, not in those of the 1280-wide
 * drawing.
 */
#include "commands/slides/render.h"

#include <algorithm>
#include <cmath>

#include <fmt/ranges.h>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/slides/math_text.h"
#include "commands/slides/scan.h"

namespace orvanta::slides {
namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
// Compared with the size in bytes after reading; the error text in read_slide repeats the figure,
// so change both together.
constexpr size_t kMaxSlideBytes = 8 * 1024 * 1024;
/// Where a text run stands; the segments after the first flow on from it.
constexpr std::string_view kPositions[] = {"x", "y", "dx", "dy"};

// Counts characters, not bytes, so Chinese text is never cut inside a character: 16 characters
// stay whole, 17 become the first 16 and an ellipsis.
std::string label_of(std::string_view text) {
  const std::string collapsed = collapse_whitespace(text);
  if (char_count(collapsed) <= 16) return collapsed;
  return std::string(first_chars(collapsed, 16)) + "…";
}

// Boxes spanning 10..50 and 40..90 share 10; boxes that touch or lie apart give 0, never a
// negative width.
double overlap_width(const svg::Box& a, const svg::Box& b) {
  return std::max(0.0, std::min(a.right, b.right) - std::max(a.left, b.left));
}
double overlap_height(const svg::Box& a, const svg::Box& b) {
  return std::max(0.0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

// Rounds for messages only. The checks compare unrounded values, so a left edge of 1.6 is reported
// although it prints as 2.
std::string whole(double value) { return fmt::format("{:.0f}", value); }

// Triggers later than the safe area named in its message: on a 1280 by 720 page a right edge of
// 1270 passes and 1279 is reported, while the bottom edge may reach 715.
void clipping_findings(const LayoutBoxes& boxes, svg::Size page, std::vector<std::string>& findings) {
  int found = 0;
  for (const LayoutText& text : boxes.texts) {
    std::vector<std::string> parts;
    if (text.box.left < 2) parts.push_back("左越界 x=" + whole(text.box.left));
    if (text.box.top < 2) parts.push_back("上越界 y=" + whole(text.box.top));
    if (text.box.right > page.width - 2) {
      parts.push_back(fmt::format("右越界 x={}>{}", whole(text.box.right), whole(page.width)));
    }
    if (text.box.bottom > page.height - 5) {
      parts.push_back(fmt::format("底越界 y={}>{}", whole(text.box.bottom), whole(page.height)));
    }
    if (parts.empty()) continue;
    findings.push_back(fmt::format("文本裁切越界「{}」（{}），须保持在安全区 x=16..1264, y=16..702 内", text.label,
                                   fmt::join(parts, "/")));
    // One text gives one finding however many sides it crosses, and the list ends after two such
    // texts.
    if (++found == 2) return;
  }
}

// Takes the tallest fitting text near the top as the title, then adds lines that look like its
// continuation. The pointers lead into boxes.texts, so they hold only while that vector lives
// unchanged.
std::vector<const LayoutText*> title_lines(const LayoutBoxes& boxes) {
  const LayoutText* title = nullptr;
  for (const LayoutText& text : boxes.texts) {
    const bool candidate =
        text.box.top < 122 && text.box.height() >= 22 && text.box.width() >= 60 && char_count(text.label) > 2;
    // With equal heights the later text in the list wins.
    if (candidate && (!title || text.box.height() >= title->box.height())) title = &text;
  }
  if (!title) return {};
  std::vector<const LayoutText*> lines{title};
  for (const LayoutText& text : boxes.texts) {
    // The paint order serves as the text's identity here, keeping the title from being listed
    // twice.
    if (text.paint_order == title->paint_order) continue;
    if (text.box.top < 126 && text.box.top >= title->box.top &&
        std::abs(text.box.height() - title->box.height()) <= 5 && std::abs(text.box.left - title->box.left) <= 40) {
      lines.push_back(&text);
    }
  }
  return lines;
}

// Reports the first conflict only, trying images before shapes. An image counts whatever its paint
// order, a shape only when it is painted after the title line.
std::optional<std::string> header_finding(const LayoutBoxes& boxes, svg::Size page) {
  const std::vector<const LayoutText*> lines = title_lines(boxes);
  if (lines.empty()) return std::nullopt;
  for (const svg::Leaf& image : boxes.images) {
    // An image this large in both directions is taken as a background: at least 1126.4 by 633.6 on
    // a 1280 by 720 page. A full-width banner 200 high is still checked.
    if (image.box.width() >= 0.88 * page.width && image.box.height() >= 0.88 * page.height) continue;
    for (const LayoutText* line : lines) {
      const double ow = overlap_width(image.box, line->box), oh = overlap_height(image.box, line->box);
      if (ow > 8 && oh > 4) {
        return fmt::format("图片压住页眉标题「{}」（图顶 y={}，标题底 y={}，重叠 {}×{}px），正文图框须从 y>=136 起步",
                           line->label, whole(image.box.top), whole(line->box.bottom), whole(ow), whole(oh));
      }
    }
  }
  for (const svg::Leaf& shape : boxes.shapes) {
    if (shape.box.width() >= 0.92 * page.width && shape.box.height() >= 0.92 * page.height) continue;
    for (const LayoutText* line : lines) {
      // A shape painted before the line lies behind it and cannot hide it.
      if (line->paint_order >= shape.paint_order) continue;
      const double ow = overlap_width(shape.box, line->box), oh = overlap_height(shape.box, line->box);
      if (ow > 8 && oh > 4) {
        return fmt::format(
            "色块/图框遮挡页眉标题「{}」（框顶 y={}，标题底 y={}，重叠 {}×{}px），正文区域须严格从 y>=136 起步",
            line->label, whole(shape.box.top), whole(line->box.bottom), whole(ow), whole(oh));
      }
    }
  }
  return std::nullopt;
}

// Compares each pair once and stops at three findings, so a crowded slide does not flood the list.
void overlap_findings(const LayoutBoxes& boxes, std::vector<std::string>& findings) {
  int found = 0;
  for (size_t i = 0; i < boxes.texts.size(); ++i) {
    for (size_t j = i + 1; j < boxes.texts.size(); ++j) {
      const LayoutText& a = boxes.texts[i];
      const LayoutText& b = boxes.texts[j];
      const double ow = overlap_width(a.box, b.box), oh = overlap_height(a.box, b.box);
      // The floor of 1 keeps the divisions below defined for boxes without height or width.
      const double min_height = std::max(std::min(a.box.height(), b.box.height()), 1.0);
      const double min_width = std::max(std::min(a.box.width(), b.box.width()), 1.0);
      // The shared part must be large in itself and against the smaller box. Heights 40 and 20
      // sharing 6 give 0.3 and pass; widths 100 and 300 sharing 11 give 0.11, so that pair is not
      // reported.
      if (ow > 10 && oh > 5 && oh / min_height > 0.25 && ow / min_width > 0.12) {
        findings.push_back(fmt::format("文本发生重叠碰撞：「{}」与「{}」（重叠 {}×{}px），请调整 y 坐标或精简换行",
                                       a.label, b.label, whole(ow), whole(oh)));
        if (++found == 3) return;
      }
    }
  }
}

std::string read_slide(const Path& slide) {
  std::string text;
  try {
    text = read_bytes(slide);
  } catch (const std::exception& reason) {
    fail("读取 SVG 失败 ({}): {}", slide.native(), reason.what());
  }
  if (text.size() > kMaxSlideBytes) fail("SVG 文件过大 (>8 MB): {}", slide.native());
  // The later steps count and cut by characters, so the text must be valid UTF-8 before it leaves
  // here.
  if (!is_valid_utf8(text)) fail("读取 SVG 失败 ({}): stream did not contain valid UTF-8", slide.native());
  return text;
}

// The value keeps its entities encoded, so it can be copied into a new tag without being escaped a
// second time.
struct TagAttribute {
  std::string name;
  std::string value;
};

/// The attribute rule of inline formulas: names and values exactly as written, values not decoded.
std::vector<TagAttribute> tag_attributes(std::string_view inside) {
  std::vector<TagAttribute> attributes;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  size_t at = 0;
  while (at < inside.size()) {
    // Skipping stray separators here means the name read next has at least one character, so every
    // round moves forward.
    if (blank(inside[at]) || inside[at] == '/' || inside[at] == '=') {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < inside.size() && !blank(inside[at]) && inside[at] != '=' && inside[at] != '/') ++at;
    std::string name(inside.substr(start, at - start));
    while (at < inside.size() && blank(inside[at])) ++at;
    if (at >= inside.size() || inside[at] != '=') continue;
    if (++at >= inside.size()) break;
    while (at < inside.size() && blank(inside[at])) ++at;
    // An unquoted value drops its attribute, and the value is then read as a name. In a=b c="d"
    // both a and b are dropped and c is kept.
    if (at >= inside.size() || (inside[at] != '"' && inside[at] != '\'')) continue;
    const char quote = inside[at++];
    // Without a closing quote the value runs to the end of the tag, and the position then set past
    // the end stops the loop.
    const size_t close = std::min(inside.find(quote, at), inside.size());
    attributes.push_back({std::move(name), std::string(inside.substr(at, close - at))});
    at = close + 1;
  }
  return attributes;
}

// Gives 70% of the tspan's own size, but at least 8: "20px" becomes 14.0 and "10" becomes 8.0. A
// missing size or one in another unit, such as "1.2em", falls back to the relative "70%".
std::string script_size(const std::vector<TagAttribute>& attributes) {
  const auto size =
      std::ranges::find_if(attributes, [](const TagAttribute& a) { return ascii_lower(a.name) == "font-size"; });
  if (size == attributes.end()) return "70%";
  const std::string text(without_trailing(trim(size->value), "px"));
  try {
    size_t used = 0;
    const double value = std::stod(text, &used);
    // Parsing stops quietly at the first foreign character and also accepts "inf" and "nan", so
    // both cases are turned away here.
    if (used != text.size() || !std::isfinite(value)) return "70%";
    return fmt::format("{:.1f}", std::max(value * 0.7, 8.0));
  } catch (const std::exception&) {
    return "70%";
  }
}

/// One formula tspan as plain tspans, the scripts smaller and shifted; nothing when the formula gives no text.
std::optional<std::string> expanded_formula(std::string_view inside) {
  const std::vector<TagAttribute> attributes = tag_attributes(inside);
  const auto formula = std::ranges::find_if(
      attributes, [](const TagAttribute& a) { return equals_ignore_ascii_case(a.name, "data-pptx-inline-formula"); });
  // A tag without the attribute yields no segments and returns below, which is why the loop may
  // dereference formula.
  const std::vector<MathSegment> segments = formula == attributes.end()
                                                ? std::vector<MathSegment>{}
                                                : latex_to_unicode_segments(decode_basic_entities(formula->value));
  if (segments.empty()) return std::nullopt;
  const std::string size = script_size(attributes);
  std::string out;
  for (size_t index = 0; index < segments.size(); ++index) {
    const MathSegment& segment = segments[index];
    const bool script = segment.kind != SegmentKind::normal;
    out += "<tspan";
    for (const TagAttribute& attribute : attributes) {
      const std::string lowered = ascii_lower(attribute.name);
      // Positions stay on the first run only; repeated on later ones they would pull those back to
      // the same spot instead of letting them flow on. A script's own size and shift are dropped
      // because new ones are written below, and XML forbids an attribute twice in one tag.
      if (&attribute == &*formula || (index > 0 && is_one_of(std::string_view(lowered), kPositions)) ||
          (script && (lowered == "font-size" || lowered == "baseline-shift"))) {
        continue;
      }
      // A value quoted with apostrophes may hold a double quote, which the double-quoted copy must escape.
      out += fmt::format(" {}=\"{}\"", attribute.name, replace_all(attribute.value, "\"", "&quot;"));
    }
    if (script) {
      out += fmt::format(" font-size=\"{}\" baseline-shift=\"{}\"", size,
                         segment.kind == SegmentKind::subscript ? "-24%" : "36%");
    }
    out += ">" + escape_xml_text(segment.content) + "</tspan>";
  }
  return out;
}

}  // namespace

std::string expand_inline_formulas(std::string_view text) {
  if (!contains(text, "data-pptx-inline-formula")) return std::string(text);
  std::string out;
  out.reserve(text.size() + 256);
  size_t at = 0;
  while (true) {
    const size_t open = text.find("<tspan", at);
    if (open == std::string_view::npos) break;
    const size_t after = open + 6;
    // The name must end right here, or a longer element name beginning with the same letters would
    // be taken for a tspan.
    if (after >= text.size() || std::string_view(" \t\n\f\r>").find(text[after]) == std::string_view::npos) {
      out.append(text.substr(at, after - at));
      at = after;
      continue;
    }
    const size_t tag_end = text.find('>', after);
    if (tag_end == std::string_view::npos) break;
    const std::string_view inside = text.substr(after, tag_end - after);
    const size_t close = text.find("</tspan>", tag_end);
    std::optional<std::string> replacement;
    if (!trim_end(inside).ends_with('/') && contains(inside, "data-pptx-inline-formula") &&
        close != std::string_view::npos) {
      replacement = expanded_formula(inside);
    }
    // Only the opening tag is copied and the scan goes on inside the element, so a formula tspan
    // nested in a plain one is still found.
    if (!replacement) {
      out.append(text.substr(at, tag_end + 1 - at));
      at = tag_end + 1;
      continue;
    }
    out.append(text.substr(at, open - at));
    out += *replacement;
    // Moves past the closing tag, so the element's former content is dropped along with its
    // opening tag.
    at = close + 8;
  }
  // Both breaks end up here, so an unfinished tag is copied as it stands.
  out.append(text.substr(at));
  return out;
}

std::string strip_svg_namespace_prefix(std::string text) {
  const size_t match = first_chars(text, 512).find(":svg");
  if (match == std::string::npos) return text;
  const size_t open = text.rfind('<', match);
  if (open == std::string::npos) return text;
  const std::string prefix = text.substr(open + 1, match - open - 1);
  // Also turns away a match inside an attribute: in <svg xmlns:svg="…"> the supposed prefix is
  // "svg xmlns", whose blank fails the test.
  if (prefix.empty() ||
      !std::ranges::all_of(prefix, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_'; })) {
    return text;
  }
  const size_t close = text.find('>', match);
  if (close == std::string::npos) return text;
  const std::string_view root(text.data() + open, close - open + 1);
  std::string declaration = fmt::format("xmlns:{}=\"{}\"", prefix, kSvgNamespace);
  if (!contains(root, declaration)) declaration = fmt::format("xmlns:{}='{}'", prefix, kSvgNamespace);
  if (!contains(root, declaration)) return text;
  // Must be settled before the replacement below, since root is a view into the text about to
  // change.
  const bool has_default = contains(root, fmt::format("xmlns=\"{}\"", kSvgNamespace)) ||
                           contains(root, fmt::format("xmlns='{}'", kSvgNamespace));
  const size_t at = text.find(declaration);
  // If the root already has a default declaration the prefixed one is simply removed, as a second
  // xmlns would make the tag invalid.
  text.replace(at, declaration.size(), has_default ? "" : fmt::format("xmlns=\"{}\"", kSvgNamespace));
  text = replace_all(text, "</" + prefix + ":", "</");
  return replace_all(text, "<" + prefix + ":", "<");
}

LayoutBoxes collect_layout_boxes(const std::vector<svg::Leaf>& leaves) {
  LayoutBoxes boxes;
  for (const svg::Leaf& leaf : leaves) {
    if (leaf.faded || !leaf.visible) continue;
    const svg::Box& box = leaf.box;
    if (leaf.kind == svg::Leaf::Kind::shape) {
      // Only a fairly opaque fill of some size can hide a title, so outlines, thin rules and pale
      // tints are left out.
      if (leaf.filled && leaf.fill_opacity >= 0.45 && box.width() >= 60 && box.height() >= 28) {
        boxes.shapes.push_back(leaf);
      }
    } else if (leaf.kind == svg::Leaf::Kind::image) {
      if (box.width() > 12 && box.height() > 12) boxes.images.push_back(leaf);
    } else if (!leaf.clipped && !trim(leaf.text).empty() && box.width() > 2 && box.height() > 2) {
      // A clipped text takes part in no check, so it is not collected at all.
      boxes.texts.push_back({label_of(trim(leaf.text)), leaf.paint_order, box});
    }
  }
  return boxes;
}

std::vector<std::string> audit_slide_layout(const LayoutBoxes& boxes, svg::Size page, bool is_cover, bool is_closing) {
  std::vector<std::string> findings;
  clipping_findings(boxes, page, findings);
  // Covers and closing pages skip the header check alone; clipping and overlaps are still audited.
  if (!is_cover && !is_closing && !boxes.texts.empty()) {
    if (auto finding = header_finding(boxes, page)) findings.push_back(std::move(*finding));
  }
  overlap_findings(boxes, findings);
  return findings;
}

std::string drawable_slide_text(const Path& slide) {
  // The prefix must go first: the formula search looks for "<tspan" and would pass over
  // "<ns0:tspan".
  return expand_inline_formulas(strip_svg_namespace_prefix(read_slide(slide)));
}

SlideRender render_slide_preview(const Path& slide, const svg::FontSet& fonts, bool is_cover, bool is_closing) {
  const std::string text = drawable_slide_text(slide);
  svg::MeasurableSvg measurable = svg::prepare_measurable_svg(text, slide.parent_path());
  // Stays alive until the function returns, so parsing, measuring and drawing all happen within
  // its lifetime.
  const svg::UseFonts use_fonts(fonts);
  std::optional<svg::Document> document;
  try {
    document = svg::Document::parse(measurable.text);
  } catch (const Error& reason) {
    fail("解析 SVG 失败 ({}): {}", slide.native(), reason.what());
  }
  svg::Size page = document->size();
  // Keeps the division by the width below defined for a page without size.
  page = {std::max(page.width, 1.0), std::max(page.height, 1.0)};
  svg::measure_leaves(*document, page, measurable.leaves);
  const LayoutBoxes boxes = collect_layout_boxes(measurable.leaves);
  // Keeps the page's proportions at 1280 wide, within limits: 960 by 540 gives 720, while 1000 by
  // 3000 would give 3840 and is held at 1440.
  const int height = std::clamp(static_cast<int>(std::lround(page.height * 1280 / page.width)), 360, 1440);
  std::optional<svg::Canvas> canvas;
  try {
    canvas = svg::Canvas::draw(*document, {.canvas = {1280, static_cast<double>(height)}, .background = svg::Rgb{}});
  } catch (const Error& reason) {
    // The two failures are told apart by a word in the message, so rewording it where it is thrown
    // changes which error appears here.
    if (contains(reason.what(), "画布")) fail("创建画布 {}x{} 失败", 1280, height);
    fail("解析 SVG 失败 ({}): {}", slide.native(), reason.what());
  }
  std::string png;
  try {
    png = canvas->png();
  } catch (const Error& reason) {
    fail("PNG 编码失败: {}", reason.what());
  }
  return {.pixmap = canvas->rgba(),
          .png = std::move(png),
          .thumbnail = canvas->scaled(kThumbnailWidth, kThumbnailHeight),
          .width = 1280,
          .height = static_cast<uint32_t>(height),
          .findings = audit_slide_layout(boxes, page, is_cover, is_closing)};
}

std::string escape_xml_text(std::string_view text) {
  // Run later, this step would escape the ampersands the others add, turning "&lt;" into
  // "&amp;lt;".
  std::string escaped = replace_all(text, "&", "&amp;");
  escaped = replace_all(escaped, "<", "&lt;");
  escaped = replace_all(escaped, ">", "&gt;");
  escaped = replace_all(escaped, "\"", "&quot;");
  return replace_all(escaped, "'", "&apos;");
}

}  // namespace orvanta::slides
