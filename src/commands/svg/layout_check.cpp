/*
 * Looks for likely layout faults in an SVG without drawing it, from estimated text boxes.
 * diagnose_svg_layout runs one Scan over the source, which collects text boxes, candidate frames,
 * the smallest font size and the number of foreignObject elements. The checks then read only those
 * results, in canvas pixels, and append warnings to one JSON array. Positions come from x, y, dx,
 * dy and accumulated translations, and widths from per-character factors, so the thresholds leave
 * slack for the error. The report passes only when no warning was added.
 */
#include "commands/svg/layout_check.h"

#include <cmath>
#include <optional>
#include <vector>

#include "base/record.h"
#include "base/text.h"
#include "base/xml.h"

namespace orvanta::svg {
namespace {

// Bounds the quadratic pair loop: 180 texts make at most 16110 pairs. Texts beyond it are also
// left out of the canvas check.
constexpr size_t kMaxPairedTexts = 180;
constexpr size_t kMaxOverlaps = 4;
constexpr size_t kMaxOutside = 3;
constexpr size_t kMaxFramedTexts = 120;
constexpr size_t kMaxOverflows = 3;
constexpr size_t kDisplayChars = 28;
/// 183 mm, a journal's double column, in points.
constexpr double kPrintWidthPt = 518.740157480315;
constexpr double kMinReadablePt = 5;

// A translation in pixels, accumulated from the root down to an element.
struct Offset {
  double x = 0;
  double y = 0;
};

// A rectangle in canvas coordinates, its ancestors' translations already added.
struct FrameRect {
  double x, y, width, height;
};

// The estimated extent of one finished text; `display` is shortened for messages and is not what
// the width was measured from.
struct TextBox {
  std::string display;
  double left, top, right, bottom, font_size;
};

// The text element being read. `depth` is its own nesting depth, which tells its end tag from
// those of the spans inside it.
struct OpenText {
  size_t depth;
  std::string anchor;
  double x, y, font_size;
  std::string content;
  /// Text along a path is placed by the path, which this look does not follow.
  bool on_path = false;
};

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> numbers;
  for (const std::string_view piece : split_at_any(text, ", \t\n\f\r")) {
    if (const auto number = parse_number<double>(piece)) numbers.push_back(*number);
  }
  return numbers;
}

// Reads only the first translate: "translate(10, 20)" gives {10, 20} and "translate(10)" gives
// {10, 0}. Without a closed, numeric one the offset is zero.
Offset translate_offset(std::string_view transform) {
  const size_t start = transform.find("translate(");
  if (start == transform.npos) return {};
  const size_t inner = start + std::string_view("translate(").size();
  const size_t end = transform.find(')', inner);
  if (end == transform.npos) return {};
  const auto numbers = parse_number_list(transform.substr(inner, end - inner));
  if (numbers.empty()) return {};
  return {numbers[0], numbers.size() > 1 ? numbers[1] : 0};
}

// Gives pixels: "12px" and "12" are 12, and "9pt" is 12 as well, since a point is 96/72 of a
// pixel.
std::optional<double> parse_svg_length(std::string_view value) {
  value = trim(value);
  value = without_trailing(value, "px");
  const bool in_points = value.ends_with("pt");
  value = trim(without_trailing(value, "pt"));
  const auto number = parse_number<double>(value);
  if (!number) return std::nullopt;
  return in_points ? *number * 1.3333333333333333 : *number;
}

std::optional<std::string> style_property(std::string_view style, std::string_view name) {
  for (const std::string_view part : split(style, ";")) {
    const auto pair = split_once(part, ":");
    if (pair && equals_ignore_ascii_case(trim(pair->first), name)) return trimmed(pair->second);
  }
  return std::nullopt;
}

/// The text of character data or an attribute value, its references decoded; nothing when one cannot be.
std::optional<std::string> decode_references(std::string_view raw) {
  std::string text;
  while (!raw.empty()) {
    const size_t amp = raw.find('&');
    // With no "&" left, `amp` is npos and this takes the whole remainder.
    text.append(raw.substr(0, amp));
    if (amp == raw.npos) break;
    const size_t semicolon = raw.find(';', amp);
    if (semicolon == raw.npos) return std::nullopt;
    const auto decoded = resolve_xml_reference(raw.substr(amp + 1, semicolon - amp - 1));
    if (!decoded) return std::nullopt;
    text += *decoded;
    raw.remove_prefix(semicolon + 1);
  }
  return text;
}

// An absent attribute and one that cannot be decoded look the same, so callers fall back to their
// default in both cases.
std::optional<std::string> attribute(std::string_view attributes, std::string_view name) {
  const auto raw = find_attribute(attributes, name);
  return raw ? decode_references(*raw) : std::nullopt;
}

// Cuts at the last colon and lower-cases, which is why the handlers below compare with
// "foreignobject" and "textpath".
std::string local_name(std::string_view name) {
  const size_t colon = name.rfind(':');
  return ascii_lower(colon == name.npos ? name : name.substr(colon + 1));
}

std::string display_text(std::string_view content) {
  std::string text = collapse_whitespace(content);
  // One place is kept for the ellipsis: 29 characters become 27 and "…", 28 in all.
  if (char_count(text) > kDisplayChars) text = std::string(first_chars(text, kDisplayChars - 1)) + "…";
  return text;
}

double round_to_tenths(double value) { return std::round(value * 10) / 10; }

/// One pass over the source, gathering the texts and the rectangles that may frame them.
class Scan {
 public:
  explicit Scan(Size canvas) : canvas_(canvas) {}

  void read(std::string_view text) {
    XmlReader reader(text);
    while (const auto event = reader.next()) {
      // What was gathered before the fault is still checked; a text left open at that point is not
      // counted.
      if (event->kind == XmlEvent::Kind::error) return;
      if (event->kind == XmlEvent::Kind::start) on_start(local_name(event->name), event->text);
      if (event->kind == XmlEvent::Kind::empty) on_empty(local_name(event->name), event->text);
      if (event->kind == XmlEvent::Kind::end) on_end();
      if (event->kind == XmlEvent::Kind::text) on_text(event->text);
    }
  }

  std::vector<TextBox> texts;
  std::vector<FrameRect> frames;
  size_t foreign_objects = 0;
  std::optional<double> smallest_font;

 private:
  // Adds the element's own translation to its parent's: translate(10,5) inside translate(100,50)
  // gives {110, 55}.
  Offset offset_of(std::string_view attributes) const {
    const Offset own = translate_offset(attribute(attributes, "transform").value_or(""));
    return {offsets_.back().x + own.x, offsets_.back().y + own.y};
  }

  void on_start(const std::string& name, std::string_view attributes) {
    const Offset offset = offset_of(attributes);
    // The push and the depth increment come before open_text, so the recorded depth is the
    // element's own, and on_end undoes both.
    offsets_.push_back(offset);
    ++depth_;
    if (name == "foreignobject") ++foreign_objects;
    if (name == "rect") add_frame(attributes, offset);
    if (name == "text") open_text(attributes, offset);
    if (name == "textpath" && open_) open_->on_path = true;
  }

  // An empty element pushes no offset or depth, as on_end is not called for it. An empty text has
  // nothing to measure and is passed over.
  void on_empty(const std::string& name, std::string_view attributes) {
    if (name == "foreignobject") ++foreign_objects;
    if (name == "rect") add_frame(attributes, offset_of(attributes));
  }

  void on_text(std::string_view raw) {
    if (!open_) return;
    // The added space keeps neighbouring spans apart, so "A" and "B" in two spans read "A B";
    // close_text trims the last one. A run that cannot be decoded is dropped.
    if (const auto text = decode_references(raw)) open_->content.append(*text).append(" ");
  }

  void on_end() {
    // Must be tested before the depth drops, or the text's own end tag would not match.
    if (open_ && open_->depth == depth_) close_text();
    // The root offset stays, so offsets_.back() is valid even after surplus end tags.
    if (offsets_.size() > 1) offsets_.pop_back();
    if (depth_ > 0) --depth_;
  }

  double length_of(std::string_view attributes, std::string_view name) const {
    return parse_svg_length(attribute(attributes, name).value_or("")).value_or(0);
  }

  /// A text's x, y, dx and dy may list a place for each character; the first one is where the text starts.
  double first_of(std::string_view attributes, std::string_view name) const {
    const std::string list = attribute(attributes, name).value_or("");
    for (const std::string_view piece : split_at_any(list, ", \t\n\f\r")) {
      // Separators such as ", " leave empty pieces, which are skipped; "10 20 30" gives 10.
      if (!piece.empty()) return parse_svg_length(piece).value_or(0);
    }
    return 0;
  }

  // Keeps rectangles that could be a text's box. On a 1000 × 600 canvas one of at least 920 × 552
  // counts as background; one under 24 wide or 14 high is too small to hold text.
  void add_frame(std::string_view attributes, Offset offset) {
    const double width = length_of(attributes, "width");
    const double height = length_of(attributes, "height");
    const bool is_background = width >= 0.92 * canvas_.width && height >= 0.92 * canvas_.height;
    if (width < 24 || height < 14 || is_background) return;
    frames.push_back({length_of(attributes, "x") + offset.x, length_of(attributes, "y") + offset.y, width, height});
  }

  // Falls back to 12 pixels and a "start" anchor when neither the attribute nor the style gives a
  // value.
  void open_text(std::string_view attributes, Offset offset) {
    const auto style = attribute(attributes, "style").value_or("");
    auto size = parse_svg_length(attribute(attributes, "font-size").value_or(""));
    if (!size) size = parse_svg_length(style_property(style, "font-size").value_or(""));
    auto anchor = attribute(attributes, "text-anchor");
    if (!anchor) anchor = style_property(style, "text-anchor");
    open_ = OpenText{depth_,
                     ascii_lower(anchor.value_or("start")),
                     first_of(attributes, "x") + first_of(attributes, "dx") + offset.x,
                     first_of(attributes, "y") + first_of(attributes, "dy") + offset.y,
                     size.value_or(12),
                     ""};
  }

  // Turns the open text into a box around its baseline. "AB" at 10 px, centred on x 100, y 50: the
  // width is 14, so it spans 93 to 107; the line height is 10.5, so it spans 41.39 to 51.89.
  void close_text() {
    const OpenText text = *std::exchange(open_, std::nullopt);
    const std::string content = trimmed(text.content);
    // The negated comparison also turns away a NaN size. Skipped texts affect neither the boxes
    // nor the smallest font.
    if (content.empty() || !(text.font_size > 0) || text.on_path) return;
    const double width = estimate_text_width(content, text.font_size);
    const double line_height = 1.05 * text.font_size;
    const double left = text.anchor == "end" ? text.x - width : text.anchor == "middle" ? text.x - width / 2 : text.x;
    const double top = text.y - 0.82 * line_height;
    texts.push_back({display_text(content), left, top, left + width, top + line_height, text.font_size});
    smallest_font = std::min(smallest_font.value_or(text.font_size), text.font_size);
  }

  Size canvas_;
  std::vector<Offset> offsets_{Offset{}};
  size_t depth_ = 0;
  std::optional<OpenText> open_;
};

// `elements` is left out of the object when there are none.
Json issue(std::string_view code, std::string message, std::vector<std::string> elements = {}) {
  Json found = Json::object({{"code", code}, {"severity", "warning"}, {"message", std::move(message)}});
  if (!elements.empty()) found.set("elements", elements);
  return found;
}

// The smallest font in points once the canvas is shrunk to the print width; a narrower canvas is
// not enlarged. At 1280 px the canvas is 960 pt and the scale about 0.54, so a 12 px font, 9 pt,
// comes out at 4.9.
std::optional<double> effective_font_pt(const Scan& scan, Size canvas) {
  if (!scan.smallest_font) return std::nullopt;
  const double width_pt = canvas.width * 72 / 96;
  const double quotient = width_pt > 0 ? kPrintWidthPt / width_pt : 1;
  const double scale = quotient < 1 ? quotient : 1;
  return round_to_tenths(*scan.smallest_font * 72 / 96 * scale);
}

void check_overlaps(const std::vector<TextBox>& texts, Json& issues) {
  size_t found = 0;
  const size_t count = std::min(texts.size(), kMaxPairedTexts);
  for (size_t a = 0; a < count && found < kMaxOverlaps; ++a) {
    for (size_t b = a + 1; b < count && found < kMaxOverlaps; ++b) {
      const TextBox &first = texts[a], &second = texts[b];
      // Two pixels of slack are taken off here and more than two must remain, so boxes have to
      // share over 4 px each way. For 12 px texts the reduced area must also exceed 16.8: a shared
      // 6 × 5 leaves 4 × 3 = 12 and is ignored, 8 × 6 leaves 24 and is reported.
      const double across = std::min(first.right, second.right) - std::max(first.left, second.left) - 2;
      const double down = std::min(first.bottom, second.bottom) - std::max(first.top, second.top) - 2;
      if (across <= 2 || down <= 2 || across * down <= 1.4 * std::min(first.font_size, second.font_size)) continue;
      issues.push_back(
          issue("SVG_TEXT_OVERLAP",
                fmt::format("SVG 文本可能发生重叠：'{}' ↔ '{}'（请增大节点间距或换行）", first.display, second.display),
                {first.display, second.display}));
      ++found;
    }
  }
}

void check_outside(const std::vector<TextBox>& texts, Size canvas, Json& issues) {
  size_t found = 0;
  for (size_t i = 0; i < std::min(texts.size(), kMaxPairedTexts) && found < kMaxOutside; ++i) {
    const TextBox& text = texts[i];
    // Four pixels of tolerance on each side absorb small errors in the estimate.
    if (text.left >= -4 && text.top >= -4 && text.right <= canvas.width + 4 && text.bottom <= canvas.height + 4) {
      continue;
    }
    issues.push_back(
        issue("SVG_TEXT_OUTSIDE_VIEWBOX",
              fmt::format("SVG 文本 '{}' 可能超出画布边界 ({:.0f}×{:.0f})", text.display, canvas.width, canvas.height),
              {text.display}));
    ++found;
  }
}

// Of nested frames the smallest by area wins, so a label is measured against its own box and not
// the panel around it. Edges count as inside, and null means no frame holds the point. The result
// points into `frames`.
const FrameRect* smallest_frame_around(const std::vector<FrameRect>& frames, double x, double y) {
  const FrameRect* best = nullptr;
  for (const FrameRect& frame : frames) {
    const bool inside = x >= frame.x && x <= frame.x + frame.width && y >= frame.y && y <= frame.y + frame.height;
    if (inside && (!best || frame.width * frame.height < best->width * best->height)) best = &frame;
  }
  return best;
}

void check_overflow(const Scan& scan, Json& issues) {
  size_t found = 0;
  for (size_t i = 0; i < std::min(scan.texts.size(), kMaxFramedTexts) && found < kMaxOverflows; ++i) {
    const TextBox& text = scan.texts[i];
    const FrameRect* frame =
        smallest_frame_around(scan.frames, (text.left + text.right) / 2, (text.top + text.bottom) / 2);
    const double width = text.right - text.left;
    // Both margins must be exceeded. In a 50 px frame a 57 px text is over 1.12 times as wide but
    // only 7 px too long, so it passes; 60 px is reported. In a 100 px frame the ratio decides,
    // and 112 px still passes.
    if (!frame || width <= 1.12 * frame->width || width - frame->width <= 8) continue;
    issues.push_back(
        issue("SVG_TEXT_OVERFLOW_BOX",
              fmt::format("文本 '{}' 估算宽度 ({:.0f}px) 超出所在矩形框 ({:.0f}px)，建议加宽方框、缩短文案或折行。",
                          text.display, width, frame->width),
              {text.display}));
    ++found;
  }
}

// The clamp comes before the cast because converting a double outside the integer's range is
// undefined.
int64_t whole_pixels(double value) { return static_cast<int64_t>(std::clamp(std::round(value), 0.0, 4294967295.0)); }

}  // namespace

// Sums a width factor per character, with no font consulted: "Will" is 0.7 + 3 × 0.3 = 1.6, or 16
// px at size 10. Characters above U+2E7F, CJK among them, count as slightly more than a full em.
double estimate_text_width(std::string_view text, double font_size) {
  double factors = 0;
  for (size_t position = 0; position < text.size();) {
    const char32_t c = next_char(text, position);
    if (c > 0x2E7F)
      factors += 1.02;
    else if ((c >= 'A' && c <= 'Z') || c == 'm' || c == 'w')
      factors += 0.7;
    else if (c == ',' || c == '.' || c == ':' || c == 'i' || c == 'l' || c == ' ')
      factors += 0.3;
    else
      factors += 0.56;
  }
  return font_size * factors;
}

Json diagnose_svg_layout(std::string_view text, Size canvas) {
  Scan scan(canvas);
  scan.read(text);
  Json issues = Json::array();
  if (scan.foreign_objects > 0) {
    issues.push_back(issue("FOREIGN_OBJECT_PRESENT",
                           fmt::format("SVG 含有 {} 个 <foreignObject> 节点，离线 {}/{} 会忽略 HTML 节点；请改用纯 SVG "
                                       "<text>（Mermaid 请保持 htmlLabels: false）。",
                                       scan.foreign_objects, kRasteriser, kPdfConverter)));
  }
  const auto effective = effective_font_pt(scan, canvas);
  // The value is already rounded to tenths, so 4.96 pt becomes 5.0 and raises no warning.
  if (effective && *effective < kMinReadablePt) {
    issues.push_back(
        issue("SVG_TINY_FONT",
              fmt::format("按双栏宽度 (183 mm) 缩印后最小字号约 {:.1f} pt，低于 5 pt 期刊可读性下限；建议增大 "
                          "font-size 或缩小画布 viewBox。",
                          *effective)));
  }
  check_overlaps(scan.texts, issues);
  check_outside(scan.texts, canvas, issues);
  check_overflow(scan, issues);
  // Taken before `issues` is moved into the report, since "passed" needs it afterwards. The caps
  // hold it to 12 at most: one each for foreign objects and tiny font, then 4, 3 and 3.
  const size_t count = issues.items().size();
  return Json::object({{"canvas_px", Json::array({whole_pixels(canvas.width), whole_pixels(canvas.height)})},
                       {"issue_count", count},
                       {"issues", std::move(issues)},
                       {"min_effective_font_pt", effective ? Json(*effective) : Json()},
                       {"passed", count == 0},
                       {"rect_count", scan.frames.size()},
                       {"text_count", scan.texts.size()}});
}

}  // namespace orvanta::svg
