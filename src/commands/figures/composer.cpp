/*
 * Turns an agent's JSON description into one SVG figure and passes it to `export_svg_figure`.
 * `compose_labeled_figure` loads the theme and the optional base image first, because `canvas_of`
 * may take the size and font from them. `compose_svg` then lets the write functions append to one
 * string from back to front, so what comes later covers what came before. They read list members
 * through `Element` and place them through `Canvas`. Members with missing parts are skipped or
 * drawn with defaults, whereas a file that cannot be read or an unknown icon id fails the call.
 */
#include "commands/figures/composer.h"

#include <cmath>

#include "base/crypto.h"
#include "base/files.h"
#include "base/xml.h"
#include "commands/figures/arguments.h"
#include "commands/figures/export.h"
#include "commands/figures/icons.h"
#include "commands/figures/theme.h"
#include "commands/fs/path_guard.h"
#include "commands/svg/layout_check.h"

namespace orvanta::figures {
namespace {

// Members beyond these caps are dropped without an error by `list_of`.
constexpr size_t kMaxContainers = 48, kMaxIcons = 48, kMaxArrows = 80, kMaxLabels = 120, kMaxPanels = 24;
// Counted before base64, which makes 4 characters of every 3 bytes: a picture at the limit adds
// about 22.4 million characters to the SVG.
constexpr size_t kMaxBaseImageBytes = 16 * 1024 * 1024;
// Drawn in a marker box of 10 by 10 with the tip at (10, 5). The markers set `refX` to 8.5, so the
// tip reaches 1.5 box units past the end of the line. For an arrow of width 2.2 and marker width
// 6.5 that is 1.5 × 0.65 × 2.2, or about 2.1 units.
constexpr char kArrowHead[] = "M 0 1.2 L 10 5 L 0 8.8 z";
// Keys are lower case and have no dot, which is the form `read_base_image` gives the extension
// before the lookup.
constexpr std::pair<std::string_view, std::string_view> kMediaTypes[] = {{"png", "image/png"},
                                                                         {"jpg", "image/jpeg"},
                                                                         {"jpeg", "image/jpeg"},
                                                                         {"webp", "image/webp"},
                                                                         {"svg", "image/svg+xml"}};

double nearest(double value) { return std::round(value); }
std::string one(double value) { return fmt::format("{:.1f}", value); }
std::string whole(double value) { return fmt::format("{:.0f}", value); }
std::string esc(std::string_view text) { return escape_xml_text(text); }

/// One member of a drawing list; keys of the wrong type read as absent.
class Element {
 public:
  explicit Element(const Json& value) : value_(value) {}

  double number(std::string_view key, double fallback) const { return value_[key].as_double().value_or(fallback); }
  // Unlike `text`, this neither trims nor treats a blank value as absent: an empty string in the
  // arguments is kept and replaces the fallback.
  std::string string(std::string_view key, std::string_view fallback) const {
    return value_[key].as_string().value_or(std::string(fallback));
  }
  std::optional<std::string> text(std::string_view key) const { return text_argument(value_, key); }
  // Only the JSON value true counts; 1 and "true" do not.
  bool is_true(std::string_view key) const { return value_[key] == Json(true); }
  const Json& operator[](std::string_view key) const { return value_[key]; }

 private:
  // A reference, so the arguments must outlive the element. The composer builds one per member and
  // drops it after drawing.
  const Json& value_;
};

struct BaseImage {
  std::string data_url;
  // Set for PNG and JPEG files whose header could be read, in pixels. WebP and SVG leave it empty,
  // and the canvas then gets its default size.
  std::optional<std::pair<double, double>> natural_size;
};

struct Canvas {
  double width;
  double height;
  double text_size;
  bool normalized;
  std::string font;

  // Used for lengths as well as positions, which works because there is no offset: on a canvas
  // 1200 wide, 0.25 becomes 300 either way. Font sizes, corner radii and line widths do not pass
  // through here and are in canvas units in both modes.
  double x(double value) const { return normalized ? value * width : value; }
  double y(double value) const { return normalized ? value * height : value; }
};

// Reads the size from the fixed start of a PNG: 8 signature bytes, then the length and type of the
// first chunk at 8 and 12, its width at 16 and its height at 20. That is why 24 bytes are needed.
std::optional<std::pair<double, double>> png_dimensions(std::string_view bytes) {
  if (bytes.size() < 24 || !bytes.starts_with("\x89PNG\r\n\x1A\n")) return std::nullopt;
  const auto at = [&](size_t offset) {
    uint32_t number = 0;
    // Big-endian: 00 00 04 B0 gives 1200. The loop variable is unsigned because a char such as B0
    // may be negative, and its sign bits would spoil the bytes already gathered.
    for (const unsigned char byte : bytes.substr(offset, 4)) number = number << 8 | byte;
    return number;
  };
  // `canvas_of` divides by the width, so a zero must not get through.
  if (at(16) == 0 || at(20) == 0) return std::nullopt;
  return std::pair<double, double>(at(16), at(20));
}

BaseImage read_base_image(const Path& workspace, const std::string& relative) {
  const Path file = resolve_workspace_relative(workspace, relative);
  if (!is_file(file)) fail("底图文件不存在: {}", relative);
  const std::string extension = ascii_lower(without_leading(file.extension().native(), "."));
  // The type follows from the extension alone, not from the content.
  const auto media_type = look_up(kMediaTypes, extension);
  if (!media_type) fail("不支持的底图格式 .{}（支持 png/jpg/webp/svg）", extension);
  // One byte more than allowed is requested, so that a file exactly at the limit can be told from
  // a larger one without loading all of the latter.
  const std::string bytes = attempt("读取底图失败: ", [&] { return read_bytes(file, kMaxBaseImageBytes + 1); });
  if (bytes.size() > kMaxBaseImageBytes) fail("底图大小超过 16 MB 上限");
  BaseImage image{base64_data_uri(*media_type, bytes)};
  if (*media_type == "image/png") image.natural_size = png_dimensions(bytes);
  if (*media_type == "image/jpeg") {
    if (const auto size = jpeg_dimensions(bytes))
      image.natural_size = std::pair<double, double>(size->first, size->second);
  }
  return image;
}

// The width is settled first because the height and the text size are derived from it. Sizes that
// are asked for get wider limits than sizes derived from the picture or the theme.
Canvas canvas_of(const Json& arguments, const std::optional<BaseImage>& image, const FigureTheme& theme) {
  const auto natural = image ? image->natural_size : std::nullopt;
  Canvas canvas{};
  if (const auto width = number_argument(arguments, "width")) {
    canvas.width = std::clamp(*width, 200.0, 4096.0);
  } else {
    canvas.width = std::clamp(natural ? natural->first : 1200.0, 320.0, 2000.0);
  }
  if (const auto height = number_argument(arguments, "height")) {
    canvas.height = std::clamp(*height, 150.0, 4096.0);
  } else if (natural) {
    // Keeps the picture's proportions: 3000 by 1500 with no size asked gives a width of 2000 and a
    // height of 1000. The clamp can break them: 400 by 100 becomes 400 by 150, and the picture
    // then sits centred with 25 units free above and below.
    canvas.height = std::clamp(natural->second * canvas.width / natural->first, 150.0, 4096.0);
  } else {
    canvas.height = std::clamp(nearest(theme.height_ratio * canvas.width), 240.0, 1600.0);
  }
  // A width of 1200 gives about 19.4. The limits take hold below a width of 806 and above 1488.
  canvas.text_size = std::clamp(canvas.width / 62, 13.0, 24.0);
  // Fractions of the canvas are the default; only an explicit false switches to canvas units.
  canvas.normalized = arguments["normalized_coords"] != Json(false);
  canvas.font = text_argument(arguments, "font_family").value_or(theme.font_family);
  return canvas;
}

/// The members of a drawing list up to its cap; skipped members still use up their places.
std::span<const Json> list_of(const Json& arguments, std::string_view key, size_t cap) {
  const Json& list = arguments[key];
  if (!list.is_array()) return {};
  // The span looks into the arguments' own array, so it is valid only as long as they are. `first`
  // requires a count within the size, hence the `min`.
  return std::span(list.items()).first(std::min(cap, list.items().size()));
}

// Leaves the root element open; `compose_svg` closes it after the last layer.
void write_header(std::string& svg, const Canvas& c, const Json& arguments) {
  const std::string background = text_argument(arguments, "background").value_or("#FFFFFF");
  svg +=
      fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {0} {1}\" width=\"{0}\" height=\"{1}\">\n",
                  whole(c.width), whole(c.height));
  svg += "  <defs>\n";
  for (const auto& [id, fill] :
       {std::pair{"nerith-arrow", "context-stroke"}, std::pair{"nerith-arrow-dark", "#111827"}}) {
    svg += fmt::format(
        "    <marker id=\"{}\" viewBox=\"0 0 10 10\" refX=\"8.5\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" "
        "orient=\"auto-start-reverse\">\n      <path d=\"{}\" fill=\"{}\"/>\n    </marker>\n",
        id, kArrowHead, fill);
  }
  svg += "  </defs>\n";
  svg += fmt::format("  <rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n", whole(c.width),
                     whole(c.height), esc(background));
}

// The data URL goes in unescaped because neither the media types nor base64 contain characters
// that XML reserves. `meet` fits the whole picture in the canvas without distortion.
void write_base_image(std::string& svg, const Canvas& c, const BaseImage& image) {
  svg += fmt::format(
      "  <g id=\"layer-base-image\">\n    <image href=\"{}\" x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" "
      "preserveAspectRatio=\"xMidYMid meet\"/>\n  </g>\n",
      image.data_url, whole(c.width), whole(c.height));
}

void write_title(std::string& svg, const Canvas& c, const std::string& title) {
  // For a text size of 19.4 this gives 25 and puts the baseline at 37, which leaves about 12 units
  // above the letters.
  const double size = nearest(1.28 * c.text_size);
  svg += fmt::format(
      "  <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"700\" text-anchor=\"middle\" "
      "fill=\"#111827\">{}</text>\n",
      one(c.width / 2), one(size + 12), esc(c.font), whole(size), esc(title));
}

void write_container(std::string& svg, const Canvas& c, const Element& box) {
  const double x = c.x(box.number("x", 0.05)), y = c.y(box.number("y", 0.08));
  const std::string stroke = box.string("stroke", "#334155");
  svg += fmt::format(
      "    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\" fill=\"{}\" fill-opacity=\"{:.2f}\" "
      "stroke=\"{}\" stroke-width=\"1.6\"{}/>\n",
      one(x), one(y), one(c.x(box.number("width", 0.25))), one(c.y(box.number("height", 0.25))),
      one(box.number("radius", 0)), esc(box.string("fill", "#F8FAFC")),
      std::clamp(box.number("opacity", 0.88), 0.0, 1.0), esc(stroke),
      box.is_true("dashed") ? " stroke-dasharray=\"6,4\"" : "");
  // The label sits inside the top left corner and takes the border's colour. The box's opacity
  // applies to its fill alone, so label and border stay solid.
  if (const auto label = box.text("label")) {
    const double size = box.number("font_size", 0.92 * c.text_size);
    svg += fmt::format(
        "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"700\" fill=\"{}\">{}</text>\n",
        one(x + 12), one(y + size + 8), esc(c.font), one(size), esc(stroke), esc(*label));
  }
}

struct IconMarkup {
  // Stands when the icon's root has no readable `viewBox`; it equals the grid of the built-in
  // icons.
  std::string view_box = "0 0 64 64";
  std::string namespaces;
  std::string content;
};

/// The prefixed namespace declarations of the icon's root, which its content may use and the figure's root lacks.
std::string namespace_declarations(std::string_view start_tag) {
  std::string declarations;
  // The colon leaves out the plain `xmlns`, which the figure's root already declares. Each hit is
  // copied up to its closing quote with a space in front, ready to be put into a start tag. An
  // unquoted or unfinished value ends the search but keeps what was found.
  for (size_t at = start_tag.find("xmlns:"); at != start_tag.npos; at = start_tag.find("xmlns:", at + 6)) {
    const size_t equals = start_tag.find('=', at);
    if (equals == start_tag.npos || equals + 1 >= start_tag.size()) break;
    const char quote = start_tag[equals + 1];
    const size_t end = start_tag.find(quote, equals + 2);
    if ((quote != '"' && quote != '\'') || end == start_tag.npos) break;
    declarations += fmt::format(" {}", start_tag.substr(at, end + 1 - at));
  }
  return declarations;
}

// Takes an SVG document apart by text search, without parsing it. What precedes the first `<svg`,
// such as an XML declaration, is dropped. The result is empty when there is no root or nothing
// inside it.
std::optional<IconMarkup> icon_markup(std::string_view text) {
  text = trim(text);
  const size_t open = text.find("<svg");
  const size_t close = open == text.npos ? open : text.find('>', open);
  if (close == text.npos) return std::nullopt;
  const std::string_view start_tag = text.substr(open, close - open);
  IconMarkup markup{.namespaces = namespace_declarations(start_tag)};
  // `viewBox=` is 8 characters long, so the quote is at 8 and the value starts at 9.
  if (const size_t at = start_tag.find("viewBox="); at != start_tag.npos && at + 8 < start_tag.size()) {
    const char quote = start_tag[at + 8];
    const size_t end = start_tag.find(quote, at + 9);
    if ((quote == '"' || quote == '\'') && end != start_tag.npos) {
      markup.view_box = std::string(start_tag.substr(at + 9, end - at - 9));
    }
  }
  const std::string_view body = text.substr(close + 1);
  // The last closing tag is the root's, so nested `svg` elements stay whole. Without one, `last`
  // is `npos` and the rest of the text is taken.
  const size_t last = body.rfind("</svg>");
  markup.content = trim(body.substr(0, last));
  if (markup.content.empty()) return std::nullopt;
  return markup;
}

// `svg_path` wins over `icon_id`. With neither, the icon is skipped, but an unreadable file or an
// id not in the table fails the call. A blank path counts as absent, whereas a blank id is looked
// up and fails.
std::optional<std::string> icon_text(const Path& workspace, const Element& icon) {
  if (const auto relative = icon.text("svg_path")) {
    const Path file = resolve_workspace_relative(workspace, *relative);
    return attempt(fmt::format("读取矢量图标 {} 失败: ", *relative), [&] { return read_text(file); });
  }
  const auto id = icon["icon_id"].as_string();
  if (!id) return std::nullopt;
  const BuiltinIcon* builtin = find_builtin_icon(trim(*id));
  if (!builtin) fail("未找到内置图标 ID: {}", *id);
  return std::string(builtin->svg);
}

void write_icon(std::string& svg, const Canvas& c, const Path& workspace, const Element& icon) {
  const auto text = icon_text(workspace, icon);
  const auto markup = text ? icon_markup(*text) : std::nullopt;
  if (!markup) return;
  // The nested `svg` maps the icon's own box into the target and keeps its proportions. On a
  // canvas of 1200 by 600 the default target is 96 by 48, so a 64-unit icon is drawn 48 by 48 with
  // 24 units free on each side. An opacity of 0 is raised to 0.05.
  svg += fmt::format(
      "    <svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" viewBox=\"{}\" opacity=\"{:.2f}\"{}>{}</svg>\n",
      one(c.x(icon.number("x", 0.1))), one(c.y(icon.number("y", 0.1))), one(c.x(icon.number("width", 0.08))),
      one(c.y(icon.number("height", 0.08))), esc(markup->view_box), std::clamp(icon.number("opacity", 1), 0.05, 1.0),
      markup->namespaces, markup->content);
}

struct Point {
  double x;
  double y;
};

// Needs at least two items. A coordinate that is no number becomes 0, and further items are
// ignored.
std::optional<Point> point_of(const Json& value, const Canvas& c) {
  if (!value.is_array() || value.items().size() < 2) return std::nullopt;
  return Point{c.x(value[0].as_double().value_or(0)), c.y(value[1].as_double().value_or(0))};
}

void write_arrow(std::string& svg, const Canvas& c, const Element& arrow, size_t index) {
  const auto from = point_of(arrow["from"], c), to = point_of(arrow["to"], c);
  if (!from || !to) return;
  const auto via = point_of(arrow["via"], c);
  // The index makes the marker id unique within the figure, which gives each arrow a head in its
  // own colour. `color` is escaped here once and must not be escaped again below.
  const std::string id = fmt::format("nerith-arr-{}", index), color = esc(arrow.string("color", "#111827"));
  svg += fmt::format(
      "    <marker id=\"{}\" viewBox=\"0 0 10 10\" refX=\"8.5\" refY=\"5\" markerWidth=\"6.5\" markerHeight=\"6.5\" "
      "orient=\"auto-start-reverse\"><path d=\"{}\" fill=\"{}\"/></marker>\n",
      id, kArrowHead, color);
  // `via` is the control point of a quadratic curve: the line bends towards it but does not
  // generally pass through it. If it is missing or malformed, the arrow is straight.
  const std::string d = via ? fmt::format("M {} {} Q {} {} {} {}", one(from->x), one(from->y), one(via->x), one(via->y),
                                          one(to->x), one(to->y))
                            : fmt::format("M {} {} L {} {}", one(from->x), one(from->y), one(to->x), one(to->y));
  svg +=
      fmt::format("    <path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\"{}{} marker-end=\"url(#{})\"/>\n",
                  d, color, one(arrow.number("width", 2.2)), arrow.is_true("dashed") ? " stroke-dasharray=\"6,4\"" : "",
                  arrow.is_true("bidirectional") ? fmt::format(" marker-start=\"url(#{})\"", id) : "", id);
  const auto label = arrow.text("label");
  if (!label) return;
  // The weights are those of a quadratic curve at its halfway parameter, so the label lies on the
  // line. From (0, 0) via (100, 200) to (200, 0) gives (100, 100).
  const Point middle =
      via ? Point{0.25 * from->x + 0.5 * via->x + 0.25 * to->x, 0.25 * from->y + 0.5 * via->y + 0.25 * to->y}
          : Point{(from->x + to->x) / 2, (from->y + to->y) / 2};
  const double size = nearest(0.8 * c.text_size), width = svg::estimate_text_width(*label, size);
  // The white patch keeps the line from running through the text. At size 15 it spans from 18.5
  // above the middle to 2.5 below, around a baseline 4 above.
  svg += fmt::format(
      "    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#FFFFFF\" fill-opacity=\"0.92\" "
      "stroke=\"none\"/>\n",
      one(middle.x - (width + 10) / 2), one(middle.y - (size + 6) / 2 - 8), one(width + 10), one(size + 6));
  svg += fmt::format(
      "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n",
      one(middle.x), one(middle.y - 4), esc(c.font), one(size), color, esc(*label));
}

void write_label(std::string& svg, const Canvas& c, const Element& label) {
  const auto text = label.text("text");
  if (!text) return;
  const double x = c.x(label.number("x", 0.5)), y = c.y(label.number("y", 0.5));
  const double size = label.number("font_size", c.text_size);
  const auto subtext = label.text("subtext");
  const double sub_size = std::max(0.8 * size, 9.0);
  const double box_width =
      std::max(svg::estimate_text_width(*text, size), subtext ? svg::estimate_text_width(*subtext, 0.8 * size) : 0) +
      20;
  const std::string anchor = label.string("anchor", "middle"), bg = label.string("bg", "#FFFFFF");
  const auto border = label["border"].as_string();
  // The box follows the text's anchor with 10 units of padding. For x = 100 and a box 80 wide it
  // spans 90 to 170 for "start", 30 to 110 for "end" and 60 to 140 otherwise.
  const double box_x = anchor == "start" ? x - 10 : anchor == "end" ? x - box_width + 10 : x - box_width / 2;
  const bool no_fill = equals_ignore_ascii_case(bg, "none");
  // A `bg` of "none" with a border still needs the rectangle, as an empty frame.
  if (!no_fill || border) {
    // At size 20 the box starts 23.6 above the baseline and is 35 high, or 55 with a subtext,
    // whose baseline lies 20 below the first.
    svg +=
        fmt::format("    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" {}{}/>\n", one(box_x),
                    one(y - 0.88 * size - 6), one(box_width), one((subtext ? 2.15 : 1.15) * size + 12),
                    no_fill ? std::string("fill=\"none\"") : fmt::format("fill=\"{}\" fill-opacity=\"0.94\"", esc(bg)),
                    border ? fmt::format(" stroke=\"{}\" stroke-width=\"1.2\"", esc(*border)) : "");
  }
  svg += fmt::format(
      "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"{}\" text-anchor=\"{}\" "
      "fill=\"{}\">{}</text>\n",
      one(x), one(y), esc(c.font), one(size), label.is_true("bold") ? "700" : "500", esc(anchor),
      esc(label.string("color", "#111827")), esc(*text));
  if (subtext) {
    svg += fmt::format(
        "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" text-anchor=\"{}\" "
        "fill=\"#475569\">{}</text>\n",
        one(x), one(y + 1.25 * sub_size), esc(c.font), one(sub_size), esc(anchor), esc(*subtext));
  }
}

void write_panel(std::string& svg, const Canvas& c, const Element& panel) {
  const auto tag = panel.text("tag");
  if (!tag) return;
  const double x = c.x(panel.number("x", 0.02)), y = c.y(panel.number("y", 0.05));
  const double size = nearest(1.15 * c.text_size), width = svg::estimate_text_width(*tag, size);
  svg +=
      fmt::format("    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#FFFFFF\" fill-opacity=\"0.92\"/>\n",
                  one(x - 4), one(y - 0.9 * size - 2), one(width + 10), one(size + 8));
  svg += fmt::format(
      "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"700\" "
      "fill=\"#000000\">{}</text>\n",
      one(x), one(y), esc(c.font), one(size), esc(*tag));
}

// The bar is 4 units high with its label centred above. Nothing relates the label to `length`, so
// the caller has to supply a pair that agrees.
void write_scale_bar(std::string& svg, const Canvas& c, const Element& bar) {
  const double x = c.x(bar.number("x", 0.8)), y = c.y(bar.number("y", 0.92)), length = c.x(bar.number("length", 0.12));
  const double size = nearest(0.85 * c.text_size);
  const std::string color = esc(bar.string("color", "#111827"));
  svg += "  <g id=\"layer-scale-bar\">\n";
  svg +=
      fmt::format("    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#FFFFFF\" fill-opacity=\"0.88\"/>\n",
                  one(x - 6), one(y - size - 10), one(length + 12), one(size + 20));
  svg += fmt::format("    <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"4\" fill=\"{}\"/>\n", one(x), one(y),
                     one(length), color);
  svg += fmt::format(
      "    <text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"600\" text-anchor=\"middle\" "
      "fill=\"{}\">{}</text>\n",
      one(x + length / 2), one(y - 5), esc(c.font), one(size), color, esc(bar.string("label", "100 μm")));
  svg += "  </g>\n";
}

// A key that holds no array writes nothing, while an empty array still leaves an empty group. The
// index also advances for members that `draw` skips, so arrow ids may have gaps but never repeat.
template <class Draw>
void write_layer(std::string& svg, const Json& arguments, std::string_view key, size_t cap, Draw draw) {
  if (!arguments[key].is_array()) return;
  svg += fmt::format("  <g id=\"layer-{}\">\n", key);
  size_t index = 0;
  for (const Json& member : list_of(arguments, key, cap)) draw(member, index++);
  svg += "  </g>\n";
}

std::string compose_svg(const Path& workspace, const Json& arguments, const Canvas& c,
                        const std::optional<BaseImage>& image) {
  std::string svg;
  // The data URL can be most of the result; reserving room for it avoids repeated copying as the
  // string grows.
  svg.reserve(8 * 1024 + (image ? image->data_url.size() : 0));
  write_header(svg, c, arguments);
  if (image) write_base_image(svg, c, *image);
  if (const auto title = text_argument(arguments, "title")) write_title(svg, c, *title);
  // A container that is no object is still drawn, with every default.
  write_layer(svg, arguments, "containers", kMaxContainers,
              [&](const Json& member, size_t) { write_container(svg, c, Element(member)); });
  write_layer(svg, arguments, "icons", kMaxIcons, [&](const Json& member, size_t) {
    if (member.is_object()) write_icon(svg, c, workspace, Element(member));
  });
  write_layer(svg, arguments, "arrows", kMaxArrows, [&](const Json& member, size_t index) {
    if (member.is_object()) write_arrow(svg, c, Element(member), index);
  });
  write_layer(svg, arguments, "labels", kMaxLabels, [&](const Json& member, size_t) {
    if (member.is_object()) write_label(svg, c, Element(member));
  });
  write_layer(svg, arguments, "panels", kMaxPanels, [&](const Json& member, size_t) {
    if (member.is_object()) write_panel(svg, c, Element(member));
  });
  if (arguments["scale_bar"].is_object()) write_scale_bar(svg, c, Element(arguments["scale_bar"]));
  svg += "</svg>\n";
  return svg;
}

}  // namespace

Json compose_labeled_figure(const std::string& workspace_dir, const Json& arguments) {
  const Path workspace = fs::resolve_path_within_root(workspace_dir, workspace_dir);
  // The stored theme if there is one, else the "nature" preset, so the later steps always have a
  // whole theme.
  const FigureTheme theme = load_figure_theme(workspace).value_or(figure_theme_preset("nature"));
  const std::string name =
      sanitize_output_name(text_argument(arguments, "output_name").value_or("fig_schematic"), "fig_schematic");
  const auto asked_dpi = count_argument(arguments, "dpi");
  // An explicit dpi of 1200 becomes 600 and one of 50 becomes 100. Without one the theme decides,
  // but only up to 300, so a higher resolution has to be asked for.
  const svg::FigureRequest request{
      .dpi = static_cast<uint32_t>(asked_dpi ? std::clamp<uint64_t>(*asked_dpi, 100, 600) : std::min(theme.dpi, 300u)),
      .export_tiff = arguments["export_tiff"] == Json(true)};
  std::optional<BaseImage> image;
  if (const auto relative = text_argument(arguments, "base_image")) image = read_base_image(workspace, *relative);
  const Canvas canvas = canvas_of(arguments, image, theme);
  std::string svg = compose_svg(workspace, arguments, canvas, image);

  FigureExport figure{std::move(svg), name, request};
  // Counts the whole data URL with its prefix, not the file's bytes; pictures inside icons are not
  // included.
  figure.request.inline_picture_bytes = image ? image->data_url.size() : 0;
  Json result = export_svg_figure(workspace, figure);
  result.set("engine", "hybrid-svg-composer");
  return result;
}

std::optional<std::pair<uint16_t, uint16_t>> jpeg_dimensions(std::string_view bytes) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  const auto word = [&](size_t at) { return static_cast<uint16_t>(byte(at) << 8 | byte(at + 1)); };
  if (bytes.size() <= 11 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
  // Walks the segments from behind the two start bytes. The bound keeps the reads below, which go
  // up to `at + 8`, inside the data.
  for (size_t at = 2; at + 9 < bytes.size();) {
    if (byte(at) != 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = byte(at + 1);
    // These markers stand alone and have no length field, so reading one would take unrelated
    // bytes for a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      at += 2;
      continue;
    }
    const size_t length = word(at + 2);
    // The length counts its own two bytes, so less than 2 is malformed, as is a segment that runs
    // past the end.
    if (length <= 1 || at + 2 + length > bytes.size()) return std::nullopt;
    // Frame headers use C0 to CF, except C4, C8 and CC, which mark other segments.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The height comes before the width in the file, but the pair is width first: 03 84 04 B0
    // gives (1200, 900). The two fields end 7 bytes into the segment, hence the length check.
    if (frame && length > 6 && word(at + 5) != 0 && word(at + 7) != 0) return std::pair(word(at + 7), word(at + 5));
    // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by one
    // at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace orvanta::figures
