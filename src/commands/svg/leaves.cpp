/*
 * Walks an SVG's XML as a stream of events, records text edits against the untouched source and
 * applies them together at the end. In measuring mode a first read gathers style rules and ids,
 * because either may come after the elements that need them; the main pass then keeps a stack of
 * inherited contexts in step with open tags and turns drawn elements into leaves. In drawing-only
 * mode the pass makes nothing but picture edits. Boxes come from a separate last step, which needs
 * a document parsed from the edited text to find the inserted ids.
 */
#include "commands/svg/leaves.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <map>
#include <optional>

#include "base/crypto.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/url.h"
#include "base/xml.h"
#include "commands/svg/attributes.h"

namespace orvanta::svg {
namespace {

// What stands inside these is not painted where it is written, so it yields no leaves of its own;
// a `use` that draws it counts as the leaf instead.
constexpr std::string_view kUnseenContainers[] = {"defs", "clippath", "mask", "marker", "pattern", "symbol"};
constexpr std::string_view kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};

std::string unescaped(std::string_view raw) { return unescape_xml_value(raw).value_or(std::string(raw)); }

using Declarations = std::map<std::string, std::string>;

// Later declarations overwrite earlier ones of the same property, also across calls on the same
// map. `!important` is cut off and gives no priority, so `Fill : RED !important` stores `RED`
// under `fill`; pieces without a colon are skipped.
void add_declarations(Declarations& into, std::string_view block) {
  for (const std::string_view declaration : split(block, ";")) {
    if (const auto pair = split_once(declaration, ":")) {
      into[ascii_lower(trim(pair->first))] = trimmed(without_trailing(trim(pair->second), "!important"));
    }
  }
}

/// Rules of the forms tag, .class, #id and tag.class, which is what slide authors write.
struct StyleRule {
  std::string tag, cls, id;
  Declarations declarations;
};

std::vector<StyleRule> parse_style_sheet(std::string_view css) {
  std::vector<StyleRule> rules;
  size_t at = 0;
  while (true) {
    const size_t open = css.find('{', at);
    const size_t close = open == std::string_view::npos ? open : css.find('}', open);
    if (close == std::string_view::npos) break;
    Declarations declarations;
    add_declarations(declarations, css.substr(open + 1, close - open - 1));
    for (const std::string_view selector : split(css.substr(at, open - at), ",")) {
      const std::string text = trimmed(selector);
      // Selectors with combinators, pseudo-classes, attribute tests or `*` are dropped, not
      // approximated; the others in the same comma list still count, so `g rect, .big` keeps only
      // `.big`.
      if (text.empty() || text.find_first_of(" >+~:[*") != std::string::npos) continue;
      StyleRule rule{.declarations = declarations};
      if (text.starts_with('#'))
        rule.id = text.substr(1);
      else if (const size_t dot = text.find('.'); dot != std::string::npos) {
        rule.tag = ascii_lower(text.substr(0, dot));
        rule.cls = text.substr(dot + 1);
      } else {
        rule.tag = ascii_lower(text);
      }
      rules.push_back(std::move(rule));
    }
    at = close + 1;
  }
  return rules;
}

/// The style rules and, by id, the kind of element a `<use>` may point at.
struct Prepass {
  std::vector<StyleRule> rules;
  std::map<std::string, std::string> names_by_id;
};

// An XML error ends the read but keeps what came before it. When an id occurs twice, the later
// element's name is kept.
Prepass read_prepass(std::string_view svg) {
  Prepass prepass;
  XmlReader reader(svg);
  bool in_style = false;
  std::string css;
  while (const auto event = reader.next()) {
    if (event->kind == XmlEvent::Kind::error) break;
    if (event->kind == XmlEvent::Kind::start || event->kind == XmlEvent::Kind::empty) {
      const std::string name = local_name(event->name);
      in_style = event->kind == XmlEvent::Kind::start && name == "style";
      for (const XmlAttribute& attribute : parse_xml_attributes(event->text)) {
        if (attribute.name == "id") prepass.names_by_id[unescaped(attribute.raw)] = name;
      }
    } else if (event->kind == XmlEvent::Kind::end) {
      in_style = false;
    } else if (in_style && (event->kind == XmlEvent::Kind::text || event->kind == XmlEvent::Kind::cdata)) {
      css += event->text;
    }
  }
  prepass.rules = parse_style_sheet(css);
  return prepass;
}

/// What a child takes over from its parent, and what only marks the subtree.
struct Context {
  bool hidden = false;
  std::string fill = "black";
  double fill_opacity = 1;
  bool clipped = false;
  bool faded = false;
  bool unseen = false;
};

// Reads a leading number, ignoring what follows it, and turns a percentage into a fraction: `50%`
// gives 0.5. Empty, non-numeric or out-of-range text makes std::stod throw, which yields the
// fallback.
double number_or(std::string_view text, double fallback) {
  text = trim(text);
  bool percent = false;
  if (text.ends_with('%')) {
    percent = true;
    text.remove_suffix(1);
  }
  try {
    size_t used = 0;
    const double value = std::stod(std::string(text), &used);
    return percent ? value / 100 : value;
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string mime_of(const Path& path) {
  const std::string extension = ascii_lower(path.extension().native());
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".gif") return "image/gif";
  if (extension == ".webp") return "image/webp";
  if (extension == ".svg") return "image/svg+xml";
  if (extension == ".bmp") return "image/bmp";
  return "application/octet-stream";
}

std::optional<std::string> picture_as_data_uri(std::string_view reference, const Path& base) {
  const std::string plain = trimmed(reference);
  const std::string lowered = ascii_lower(plain);
  if (plain.empty() || lowered.starts_with("data:") || contains(lowered, "://") || plain.starts_with('#')) {
    return std::nullopt;
  }
  // The query and fragment are cut before percent-decoding, so an encoded `#` stays in the file
  // name: `a%23b.png?v=2` looks up `a#b.png`.
  std::string decoded = percent_decode(plain.substr(0, plain.find_first_of("?#")));
  const Path path = Path(decoded).is_absolute() ? Path(decoded) : base / decoded;
  if (!is_file(path)) return std::nullopt;
  const auto bytes = if_possible([&] { return read_bytes(path); });
  if (!bytes) return std::nullopt;
  return base64_data_uri(mime_of(path), *bytes);
}

struct Edit {
  size_t offset;
  size_t length;
  std::string replacement;
};

// Offsets refer to the original text, so nothing shifts as edits are applied, but edits must not
// overlap. Sorting is needed because an image's href edit is recorded before the id inserted ahead
// of it. An insertion is an edit of length 0.
std::string apply_edits(std::string_view text, std::vector<Edit> edits) {
  std::ranges::stable_sort(edits, {}, &Edit::offset);
  std::string out;
  out.reserve(text.size() + edits.size() * 24);
  size_t at = 0;
  for (const Edit& edit : edits) {
    out.append(text.substr(at, edit.offset - at));
    out += edit.replacement;
    at = edit.offset + edit.length;
  }
  out.append(text.substr(at));
  return out;
}

// One instance serves one `run`, which moves the edits and leaves out. `svg_` is a view, so the
// source must outlive the pass.
class Pass {
 public:
  Pass(std::string_view svg, const Path& base, bool measure) : svg_(svg), base_(base), measure_(measure) {
    if (measure_) prepass_ = read_prepass(svg);
  }

  MeasurableSvg run() {
    XmlReader reader(svg_);
    contexts_.push_back({});
    while (const auto event = reader.next()) {
      if (event->kind == XmlEvent::Kind::error) break;
      if (event->kind == XmlEvent::Kind::start || event->kind == XmlEvent::Kind::empty) {
        open(*event, event->kind == XmlEvent::Kind::start);
      } else if (event->kind == XmlEvent::Kind::end) {
        close();
      } else if (text_leaf_ && event->kind == XmlEvent::Kind::text) {
        text_ += ' ';
        text_ += event->text;
      } else if (text_leaf_ && event->kind == XmlEvent::Kind::reference) {
        if (const auto resolved = resolve_xml_reference(event->name)) text_ += *resolved;
      }
    }
    return {apply_edits(svg_, std::move(edits_)), std::move(leaves_)};
  }

 private:
  // Valid only for views into `svg_` itself; one into an unescaped copy would give a meaningless
  // offset.
  size_t offset_of(std::string_view view) const { return static_cast<size_t>(view.data() - svg_.data()); }

  // Layers properties from weakest to strongest: attributes, then matching sheet rules, of which
  // the last wins, then the `style` attribute. A rect with fill="red", a rule `rect{fill:blue}`
  // and the style `fill:green` ends up green, and blue without the style.
  Declarations declarations_of(const std::string& name, const std::vector<XmlAttribute>& attributes) const {
    Declarations own;
    std::string id, classes, style;
    for (const XmlAttribute& attribute : attributes) {
      const std::string value = unescaped(attribute.raw);
      if (attribute.name == "id")
        id = value;
      else if (attribute.name == "class")
        classes = value;
      else if (attribute.name == "style")
        style = value;
      else
        own[std::string(attribute.name)] = value;
    }
    const std::vector<std::string_view> class_list = split_whitespace(classes);
    for (const StyleRule& rule : prepass_.rules) {
      const bool tag_ok = rule.tag.empty() || rule.tag == name;
      const bool class_ok = rule.cls.empty() || std::ranges::find(class_list, rule.cls) != class_list.end();
      const bool id_ok = rule.id.empty() || rule.id == id;
      if (tag_ok && class_ok && id_ok) {
        for (const auto& [property, value] : rule.declarations) own[property] = value;
      }
    }
    add_declarations(own, style);
    return own;
  }

  // Starts from a copy of the parent, so a property that is absent or `inherit` keeps the
  // inherited value. `clipped`, `faded` and `unseen` are only set here, never cleared, so they
  // hold for the whole subtree.
  Context context_for(const Context& parent, const std::string& name, const Declarations& properties) const {
    Context context = parent;
    const auto property = [&](const char* key) -> std::optional<std::string> {
      const auto found = properties.find(key);
      if (found == properties.end() || found->second == "inherit") return std::nullopt;
      return found->second;
    };
    if (const auto display = property("display"); display == "none") context.hidden = true;
    if (const auto visibility = property("visibility"))
      context.hidden = *visibility == "hidden" || *visibility == "collapse";
    if (const auto fill = property("fill")) context.fill = *fill;
    if (const auto opacity = property("fill-opacity")) context.fill_opacity = number_or(*opacity, 1);
    if (const auto opacity = property("opacity"); opacity && number_or(*opacity, 1) <= 0.01) context.faded = true;
    if (const auto clip = property("clip-path"); clip && *clip != "none") context.clipped = true;
    if (std::ranges::find(kUnseenContainers, name) != std::end(kUnseenContainers)) context.unseen = true;
    return context;
  }

  // A `use` takes the kind of the image or text its id points at, and is a shape when the target
  // is anything else or unknown. The kind later decides which box is measured.
  std::optional<Leaf::Kind> leaf_kind(const std::string& name, const std::vector<XmlAttribute>& attributes) const {
    if (std::ranges::find(kShapes, name) != std::end(kShapes)) return Leaf::Kind::shape;
    if (name == "image") return Leaf::Kind::image;
    if (name == "text") return Leaf::Kind::text;
    if (name != "use") return std::nullopt;
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name != "href" && attribute.name != "xlink:href") continue;
      const std::string target = without_leading(unescaped(attribute.raw), "#").data();
      const auto found = prepass_.names_by_id.find(target);
      if (found != prepass_.names_by_id.end() && found->second == "image") return Leaf::Kind::image;
      if (found != prepass_.names_by_id.end() && found->second == "text") return Leaf::Kind::text;
    }
    return Leaf::Kind::shape;
  }

  // Only the raw attribute value is replaced, so the rest of the tag stays as it was. A picture
  // that cannot be read makes no edit.
  void inline_picture(const std::string& name, const std::vector<XmlAttribute>& attributes) {
    if (name != "image") return;
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name != "href" && attribute.name != "xlink:href") continue;
      if (auto uri = picture_as_data_uri(unescaped(attribute.raw), base_)) {
        edits_.push_back({offset_of(attribute.raw), attribute.raw.size(), std::move(*uri)});
      }
    }
  }

  void open(const XmlEvent& event, bool has_children) {
    const std::string name = local_name(event.name);
    const std::vector<XmlAttribute> attributes = parse_xml_attributes(event.text);
    inline_picture(name, attributes);
    if (!measure_) return;
    const Context context = context_for(contexts_.back(), name, declarations_of(name, attributes));
    // Elements inside a text leaf add no leaves, as they belong to that text; this also keeps the
    // text last in `leaves_` until it closes, which `close` relies on.
    if (!context.unseen && !text_leaf_) {
      if (const auto kind = leaf_kind(name, attributes)) add_leaf(event, *kind, context, attributes, has_children);
    }
    // Pushed after the leaf is added, because `add_leaf` takes the current depth as the one to
    // return to. An empty element has no end event to pop a context, so it must not push one.
    if (has_children) contexts_.push_back(context);
  }

  void add_leaf(const XmlEvent& event, Leaf::Kind kind, const Context& context,
                const std::vector<XmlAttribute>& attributes, bool has_children) {
    Leaf leaf{.kind = kind,
              .visible = !context.hidden,
              .filled = context.fill != "none" && !context.fill.empty(),
              .fill_opacity = context.fill_opacity,
              .clipped = context.clipped,
              .faded = context.faded,
              .paint_order = leaves_.size()};
    const auto own_id = std::ranges::find(attributes, std::string_view("id"), &XmlAttribute::name);
    if (own_id != attributes.end()) {
      leaf.id = unescaped(own_id->raw);
    } else {
      // The number is the leaf's index, so it equals `paint_order`. The edit goes right behind the
      // tag name, turning `rect x="1"` into `rect id="orvanta-leaf-0" x="1"` for the first leaf.
      leaf.id = fmt::format("orvanta-leaf-{}", leaves_.size());
      edits_.push_back({offset_of(event.name) + event.name.size(), 0, fmt::format(" id=\"{}\"", leaf.id)});
    }
    leaves_.push_back(std::move(leaf));
    if (kind == Leaf::Kind::text && has_children) {
      text_leaf_ = true;
      text_depth_ = contexts_.size();
      text_.clear();
    }
  }

  void close() {
    if (!measure_) return;
    if (contexts_.size() > 1) contexts_.pop_back();
    // If the text opened at depth 2, its own context makes 3 and a tspan 4; closing the tspan
    // returns to 3, and only the text's own end tag reaches 2.
    if (text_leaf_ && contexts_.size() == text_depth_) {
      leaves_.back().text = collapse_whitespace(trim(text_));
      text_leaf_ = false;
    }
  }

  std::string_view svg_;
  Path base_;
  bool measure_;
  Prepass prepass_;
  std::vector<Context> contexts_;
  std::vector<Leaf> leaves_;
  std::vector<Edit> edits_;
  bool text_leaf_ = false;
  size_t text_depth_ = 0;
  std::string text_;
};

}  // namespace

MeasurableSvg prepare_measurable_svg(std::string_view svg, const Path& base) { return Pass(svg, base, true).run(); }

std::string inline_local_pictures(std::string_view svg, const Path& base) { return Pass(svg, base, false).run().text; }

// `document` must be parsed from the prepared text, or the inserted ids are not found. A leaf that
// librsvg cannot measure keeps the box it had, zeros for a fresh one, and the others go on.
void measure_leaves(const Document& document, Size page, std::vector<Leaf>& leaves) {
  const RsvgRectangle viewport{0, 0, page.width, page.height};
  for (Leaf& leaf : leaves) {
    RsvgRectangle ink{}, logical{};
    const std::string id = "#" + leaf.id;
    if (!rsvg_handle_get_geometry_for_layer(document.handle(), id.c_str(), &viewport, &ink, &logical, nullptr)) {
      continue;
    }
    // The logical box leaves out stroke widths, while the ink box of a text covers the glyphs as
    // drawn.
    const RsvgRectangle& rect = leaf.kind == Leaf::Kind::text ? ink : logical;
    leaf.box = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  }
}

}  // namespace orvanta::svg
