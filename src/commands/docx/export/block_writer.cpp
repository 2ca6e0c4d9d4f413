/*
 * Turns editor blocks into body elements of a word-processing document. write_body_block picks a
 * form by block type, calls itself for list items and quotes, and passes paragraphs through
 * layout_paragraph for their properties and write_inline_content for their runs. Links, pictures
 * and tracked changes draw their ids from the shared ExportState and leave relationships and media
 * bytes there, so whoever packs the document must read that state after the blocks are written.
 * Input that cannot be decoded, such as a broken equation or an unsupported picture source, yields
 * no element instead of stopping the export. make_export_context prepares the read-only values
 * that the writers share.
 */
#include <fmt/format.h>

#include "commands/docx/export/block_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "base/crypto.h"
#include "base/error.h"
#include "base/text.h"
#include "commands/docx/export/paragraph_layout.h"
#include "commands/docx/export/profile.h"
#include "commands/docx/export/table_writer.h"
#include "commands/docx/export/tracked_runs.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// Stands in as the author of a tracked change whose mark carries no author text.
constexpr std::string_view kAuthor = "Velmora Zelmar";

/// The schema's order of the run properties written here; others keep their place among them.
int run_property_rank(std::string_view local) {
  static constexpr std::string_view kOrder[] = {
      "rStyle",  "rFonts",  "b",      "bCs",    "i",        "iCs",     "caps",       "smallCaps", "strike",
      "dstrike", "outline", "shadow", "emboss", "imprint",  "noProof", "snapToGrid", "vanish",    "webHidden",
      "color",   "spacing", "w",      "kern",   "position", "sz",      "szCs",       "highlight", "u"};
  // The index in the table is the rank, so b gives 2, color 18 and u 26. A name outside the table
  // gets 100 and sorts behind the listed ones.
  const auto found = std::ranges::find(kOrder, local);
  return found == std::end(kOrder) ? 100 : static_cast<int>(found - std::begin(kOrder));
}

// An element without attributes; for a toggle property such as w:b, leaving out w:val means on.
XmlElement flag(std::string name) { return xml_element_new(std::move(name)); }

XmlElement valued(std::string name, std::string value) {
  return xml_element_with_attrs(std::move(name), {{"w:val", std::move(value)}});
}

bool has_mark(const Json& marks, std::string_view type) {
  return std::ranges::any_of(marks.items(), [&](const Json& mark) { return mark["type"].text() == type; });
}

const Json* find_mark(const Json& marks, std::string_view type) {
  for (const Json& mark : marks.items()) {
    if (mark["type"].text() == type) return &mark;
  }
  return nullptr;
}

void push_element(XmlElement& parent, XmlElement child) { parent.children.push_back({std::move(child)}); }

// Passes no properties at all when the marks and the base leave none, so that the run carries no
// empty w:rPr.
XmlElement text_run(const Json& marks, std::string_view text, const XmlElement* base, bool deleted) {
  const XmlElement properties = text_run_properties(marks, base);
  return build_text_run(text, properties.children.empty() ? nullptr : &properties, deleted);
}

// Accepts web and mail addresses by their scheme, in upper or lower case, and a # followed by at
// least one character. Text under any other address, a lone # included, is still written, but as a
// plain run without the link.
bool is_safe_link(std::string_view href) {
  const std::string lower = ascii_lower(href);
  return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:") ||
         (href.starts_with('#') && href.size() > 1);
}

// A # address becomes an anchor inside the document and needs no relationship. Any other address
// is registered as an external relationship, and the element refers to it by id; the counter is
// raised first, so a counter of 10 hands out rId11.
XmlElement hyperlink(std::string_view href, ExportState& state) {
  if (href.starts_with('#')) return xml_element_with_attrs("w:hyperlink", {{"w:anchor", std::string(href.substr(1))}});
  std::string id = fmt::format("rId{}", ++state.relationship_counter);
  state.relationships.push_back({id, std::string(kHyperlinkType), std::string(href), true});
  return xml_element_with_attrs("w:hyperlink", {{"r:id", std::move(id)}, {"w:history", "1"}});
}

// Builds the w:ins or w:del wrapper, still empty. Author and date come from the mark when they are
// non-empty strings, else from the default author and the export's own time stamp. Each wrapper
// takes a fresh w:id, one above the last.
XmlElement revision(std::string name, const Json& mark, const ExportContext& context, ExportState& state) {
  const Json& attrs = mark["attrs"];
  const std::string author =
      attrs["author"].is_string() && !attrs["author"].text().empty() ? attrs["author"].text() : std::string(kAuthor);
  const std::string date =
      attrs["date"].is_string() && !attrs["date"].text().empty() ? attrs["date"].text() : context.timestamp;
  return xml_element_with_attrs(
      std::move(name), {{"w:id", std::to_string(++state.revision_counter)}, {"w:author", author}, {"w:date", date}});
}

/// A text node: a run, inside a tracked change when it carries one, else inside a link when it has a safe one.
XmlElement text_content(const Json& node, const XmlElement* base, const ExportContext& context, ExportState& state) {
  const Json& marks = node["marks"];
  const std::string& text = node["text"].text();
  // Insertion is tested before deletion, so a text that carries both marks is written as an
  // insertion.
  if (const Json* insert = find_mark(marks, "trackInsert")) {
    XmlElement wrapper = revision("w:ins", *insert, context, state);
    push_element(wrapper, text_run(marks, text, base, false));
    return wrapper;
  }
  if (const Json* remove = find_mark(marks, "trackDelete")) {
    XmlElement wrapper = revision("w:del", *remove, context, state);
    // The last argument marks the text as deleted: within w:del a run holds its text in w:delText,
    // not in w:t.
    push_element(wrapper, text_run(marks, text, base, true));
    return wrapper;
  }
  const Json* link = find_mark(marks, "link");
  const std::string href = link ? link->operator[]("attrs")["href"].text() : std::string();
  if (link && is_safe_link(href)) {
    XmlElement wrapper = hyperlink(href, state);
    push_element(wrapper, text_run(marks, text, base, false));
    return wrapper;
  }
  return text_run(marks, text, base, false);
}

/// An equation's stored OMML; nothing when it is not well-formed. Prefixes are those of the document's root.
std::optional<XmlElement> parse_omml(const Json& attrs) {
  const std::string& raw = attrs["rawOmml"].text();
  if (trim(raw).empty()) return std::nullopt;
  // A parse failure becomes an empty result here, so a malformed equation is left out and the rest
  // of the block is still written.
  auto parsed = if_possible([&] { return parse_xml_document(raw); });
  if (!parsed) return std::nullopt;
  return std::move(parsed->root);
}

// The size starts at 400 by 300 pixels and keeps that value for a kind whose header decode_picture
// does not read, such as JPEG.
struct Picture {
  std::string extension;
  std::string mime;
  std::string bytes;
  double width_px = 400;
  double height_px = 300;
};

// Reads four bytes, highest first: 00 00 02 80 gives 640. The caller must make sure that at + 4
// does not pass the end. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended
// into the higher bits.
uint32_t big_endian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

/// The picture of a data URI; nothing for any other source or a kind a document cannot show.
std::optional<Picture> decode_picture(std::string_view src) {
  const size_t comma = src.find(',');
  if (!src.starts_with("data:") || comma == src.npos || src.substr(0, comma).find(";base64") == src.npos) {
    return std::nullopt;
  }
  // The type lies between the five characters of "data:" and the first semicolon, which is known
  // to exist because ";base64" was found before the comma. In "data:image/png;base64," the
  // semicolon is at 14, so nine characters are taken. Both spellings of the JPEG type end up as
  // image/jpeg with the extension jpg.
  const std::string mime = ascii_lower(src.substr(5, src.find(';') - 5));
  Picture picture{.mime = mime};
  if (mime == "image/png")
    picture.extension = "png";
  else if (mime == "image/jpeg" || mime == "image/jpg")
    picture = {.extension = "jpg", .mime = "image/jpeg"};
  else if (mime == "image/gif")
    picture.extension = "gif";
  else
    return std::nullopt;
  // Bad base64 and an empty payload both count as no picture.
  auto bytes = if_possible([&] { return base64_decode(src.substr(comma + 1)); });
  if (!bytes || bytes->empty()) return std::nullopt;
  picture.bytes = std::move(*bytes);
  const std::string_view data = picture.bytes;
  // A PNG keeps its width at byte 16 and its height at byte 20, four bytes each, so 24 bytes are
  // the least that can be read. Shorter data keeps the default size.
  if (picture.extension == "png" && data.size() >= 24) {
    picture.width_px = big_endian(data, 16);
    picture.height_px = big_endian(data, 20);
  } else if (picture.extension == "gif" && data.size() >= 10) {
    // GIF stores each dimension in two bytes, lowest first: 40 01 gives 320.
    picture.width_px = static_cast<uint8_t>(data[6]) | static_cast<uint8_t>(data[7]) << 8;
    picture.height_px = static_cast<uint8_t>(data[8]) | static_cast<uint8_t>(data[9]) << 8;
  }
  // One zero dimension resets both, since a mix of a real and a default value would distort the
  // picture; a zero extent would also make it invisible.
  if (!(picture.width_px > 0 && picture.height_px > 0)) picture.width_px = 400, picture.height_px = 300;
  return picture;
}

constexpr int64_t kEmuPerInch = 914400;

/// An inline drawing of the picture, at its size at 96 pixels an inch, narrowed to the text width.
XmlElement picture_run(const Picture& picture, std::string_view alt, const std::string& relationship, uint64_t number,
                       double max_inches) {
  double inches = picture.width_px / 96;
  // Only the width is limited, and a picture is never enlarged. The same factor goes to the height
  // to keep the proportions: 960 by 480 pixels is 10 by 5 inches, which a limit of 5 inches scales
  // by 0.5 to 5 by 2.5, or 4572000 by 2286000 EMU.
  const double scale = inches > max_inches ? max_inches / inches : 1;
  inches *= scale;
  const std::string cx = std::to_string(std::llround(inches * kEmuPerInch));
  const std::string cy = std::to_string(std::llround(picture.height_px / 96 * scale * kEmuPerInch));
  const std::string id = std::to_string(number);
  const std::string name = fmt::format("Picture {}", number);
  // Builds an element with its attributes and children in one expression, so that the nesting
  // below follows the nesting of the XML. The order of the children matters to the schema.
  const auto element = [](std::string tag, std::vector<XmlAttribute> attributes, std::vector<XmlElement> children) {
    XmlElement made = xml_element_with_attrs(std::move(tag), std::move(attributes));
    for (XmlElement& child : children) push_element(made, std::move(child));
    return made;
  };
  XmlElement pic = element(
      "pic:pic", {{"xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"}},
      {element("pic:nvPicPr", {},
               {element("pic:cNvPr", {{"id", "0"}, {"name", name}}, {}), element("pic:cNvPicPr", {}, {})}),
       element("pic:blipFill", {},
               {element("a:blip", {{"r:embed", relationship}}, {}),
                element("a:stretch", {}, {element("a:fillRect", {}, {})})}),
       element(
           "pic:spPr", {},
           {element("a:xfrm", {},
                    {element("a:off", {{"x", "0"}, {"y", "0"}}, {}), element("a:ext", {{"cx", cx}, {"cy", cy}}, {})}),
            element("a:prstGeom", {{"prst", "rect"}}, {element("a:avLst", {}, {})})})});
  XmlElement graphic =
      element("a:graphic", {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}},
              {element("a:graphicData", {{"uri", "http://schemas.openxmlformats.org/drawingml/2006/picture"}}, {})});
  // The picture is hung into the frame afterwards. The lookup goes by local name and is
  // dereferenced without a test because the graphicData child was created in the statement above.
  push_element(*xml_find_child(graphic, "graphicData"), std::move(pic));
  // wp:extent repeats the cx and cy of the picture's own a:ext; the two must stay equal, or the
  // picture would not match the space that the line reserves for it.
  XmlElement inline_drawing =
      element("wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}},
              {element("wp:extent", {{"cx", cx}, {"cy", cy}}, {}),
               element("wp:docPr", {{"id", id}, {"name", name}, {"descr", std::string(alt)}}, {}),
               element("wp:cNvGraphicFramePr", {}, {}), std::move(graphic)});
  return element("w:r", {}, {element("w:drawing", {}, {std::move(inline_drawing)})});
}

constexpr std::string_view kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

/// The picture stored as a new media entry with its relationship; nothing for a source that is no picture.
std::optional<XmlElement> image_content(const Json& node, const ExportContext& context, ExportState& state) {
  auto picture = decode_picture(node["attrs"]["src"].text());
  if (!picture) return std::nullopt;
  // Both counters move only once the picture is decoded, so a rejected source uses up no number.
  // This number goes into the file name as well as into the drawing's id and name.
  const uint64_t number = ++state.image_counter;
  const std::string target = fmt::format("media/image{}.{}", number, picture->extension);
  const std::string id = fmt::format("rId{}", ++state.relationship_counter);
  // The target is relative to the folder of the main document part, hence media/image1.png here,
  // while the media entry below needs the full package path word/media/image1.png.
  state.relationships.push_back({id, std::string(kImageType), target, false});
  state.media_types[picture->extension] = picture->mime;
  const std::string alt = node["attrs"]["alt"].is_string() ? node["attrs"]["alt"].text() : "";
  XmlElement run = picture_run(*picture, alt, id, number, context.max_image_inches);
  // The bytes are moved out of the picture, so this must stay behind the last use of its other
  // fields through the picture.
  state.media.push_back({"word/" + target, std::move(picture->bytes)});
  return run;
}

XmlElement page_break_paragraph() {
  XmlElement run = xml_element_new("w:r");
  push_element(run, xml_element_with_attrs("w:br", {{"w:type", "page"}}));
  XmlElement paragraph = xml_element_new("w:p");
  push_element(paragraph, std::move(run));
  return paragraph;
}

// An empty paragraph whose bottom border is the rule. Border widths count in eighths of a point,
// so 6 draws a line of 0.75 pt.
XmlElement rule_paragraph() {
  XmlElement border = xml_element_new("w:pBdr");
  push_element(border, xml_element_with_attrs(
                           "w:bottom", {{"w:val", "single"}, {"w:sz", "6"}, {"w:space", "1"}, {"w:color", "BFBFBF"}}));
  XmlElement properties = xml_element_new("w:pPr");
  push_element(properties, std::move(border));
  XmlElement paragraph = xml_element_new("w:p");
  push_element(paragraph, std::move(properties));
  return paragraph;
}

// The layout supplies the paragraph properties, the base for the runs and whether the text must be
// bold or italic. A list item brings its numbering instance in _listNumber, which write_body_block
// sets.
XmlElement text_paragraph(const Json& block, const ExportContext& context, ExportState& state) {
  XmlElement paragraph = xml_element_new("w:p");
  ParagraphLayout layout = layout_paragraph(block, block["_listNumber"].text(), context);
  write_inline_content(paragraph, with_forced_marks(block["content"], layout.bold, layout.italic),
                       &layout.run_properties, context, state);
  if (std::ranges::any_of(block["content"].items(), [](const Json& node) { return node["type"].text() == "image"; })) {
    // Any image node in the block centres the whole paragraph, text beside it included. The old
    // indent is removed first so that only one w:ind remains, and the zero first-line indent keeps
    // the picture from being pushed off centre.
    std::erase_if(layout.properties.children,
                  [](const XmlNode& child) { return child.element() && has_local_name(*child.element(), "ind"); });
    layout.properties.children.push_back({xml_element_with_attrs("w:ind", {{"w:firstLine", "0"}})});
    set_paragraph_alignment(layout.properties, "center");
  }
  // w:pPr must be the first child of w:p, so the properties go in front of the runs already
  // written. They are moved, so nothing may use them afterwards.
  paragraph.children.insert(paragraph.children.begin(), XmlNode{std::move(layout.properties)});
  return paragraph;
}

}  // namespace

// Works on a copy and touches text nodes only. A mark that is already there is not added again: a
// text marked bold, with both flags set, ends up with bold and italic once each. With a flag set,
// content that is no array comes back as an empty array.
Json with_forced_marks(const Json& content, bool bold, bool italic) {
  if (!bold && !italic) return content;
  Json marked = content.is_array() ? content : Json::array();
  for (Json& node : marked.mutable_items()) {
    if (node["type"].text() != "text") continue;
    Json marks = node["marks"].is_array() ? node["marks"] : Json::array();
    if (bold && !has_mark(marks, "bold")) marks.push_back(Json::object({{"type", "bold"}}));
    if (italic && !has_mark(marks, "italic")) marks.push_back(Json::object({{"type", "italic"}}));
    node.set("marks", std::move(marks));
  }
  return marked;
}

// Starts from a copy of the base or from an empty w:rPr, replaces what the marks decide and leaves
// other properties, such as size and colour, as they were.
XmlElement text_run_properties(const Json& marks, const XmlElement* base) {
  XmlElement properties = base ? *base : xml_element_new("w:rPr");
  properties.name = base ? base->name : "w:rPr";
  // The marks alone decide on bold, italic, underline and strike, so a base with w:b does not make
  // an unmarked text bold. Children that are not elements go too, which the sort below relies on
  // when it dereferences element() without a test.
  std::erase_if(properties.children, [](const XmlNode& child) {
    const XmlElement* element = child.element();
    if (!element) return true;
    const std::string_view local = xml_local_name(element->name);
    return local == "b" || local == "bCs" || local == "i" || local == "iCs" || local == "u" || local == "strike";
  });
  if (has_mark(marks, "bold")) push_element(properties, flag("w:b"));
  if (has_mark(marks, "italic")) push_element(properties, flag("w:i"));
  if (has_mark(marks, "strike")) push_element(properties, flag("w:strike"));
  if (has_mark(marks, "underline")) push_element(properties, valued("w:u", "single"));
  // Fonts that come from the base win over the code mark; a second w:rFonts in the same properties
  // would be invalid.
  if (has_mark(marks, "code") && !xml_find_child(properties, "rFonts")) {
    push_element(properties,
                 xml_element_with_attrs("w:rFonts", {{"w:ascii", "Courier New"}, {"w:hAnsi", "Courier New"}}));
  }
  // The new flags were appended at the end, yet the schema fixes the order: a base of sz and color
  // plus a bold mark must come out as b, color, sz. The sort is stable so that elements of equal
  // rank, which includes all unlisted ones, keep their order.
  std::ranges::stable_sort(properties.children, {}, [](const XmlNode& child) {
    return run_property_rank(xml_local_name(child.element()->name));
  });
  return properties;
}

// Writes the nodes in order and skips empty texts and unknown types. A line break gets a run of
// its own without properties; equations and pictures are appended only if they could be decoded.
void write_inline_content(XmlElement& paragraph, const Json& inline_nodes, const XmlElement* base_run_properties,
                          const ExportContext& context, ExportState& state) {
  for (const Json& node : inline_nodes.items()) {
    const std::string& type = node["type"].text();
    if (type == "text" && !node["text"].text().empty()) {
      push_element(paragraph, text_content(node, base_run_properties, context, state));
    } else if (type == "hardBreak") {
      XmlElement run = xml_element_new("w:r");
      push_element(run, flag("w:br"));
      push_element(paragraph, std::move(run));
    } else if (type == "mathInline" || type == "inlineMath") {
      if (auto omml = parse_omml(node["attrs"])) push_element(paragraph, std::move(*omml));
    } else if (type == "image") {
      if (auto run = image_content(node, context, state)) push_element(paragraph, std::move(*run));
    }
  }
}

std::vector<XmlElement> write_body_block(const Json& block, const ExportContext& context, ExportState& state) {
  const std::string& type = block["type"].text();
  std::vector<XmlElement> out;
  if (type == "paragraph" || type == "heading") {
    // A flattened list item or quote paragraph is written even when it has no text, so an empty
    // item keeps its place in the list. Other paragraphs and headings need some text that is not
    // white space, or an image or equation, which the text test might not see.
    const bool lifted = block.contains("_patchListKind") || block.contains("_patchBlockquote");
    const bool carries = std::ranges::any_of(block["content"].items(), [](const Json& node) {
      const std::string& kind = node["type"].text();
      return kind == "image" || kind == "mathInline" || kind == "inlineMath";
    });
    if (lifted || carries || !remove_whitespace(editor_inline_text(block["content"])).empty()) {
      out.push_back(text_paragraph(block, context, state));
    }
  } else if (type == "bulletList" || type == "orderedList" || type == "blockquote") {
    std::string number_id;
    // Bullet lists share instance 1, while ordered lists take 2, 3, 4 and so on. The number is
    // drawn before the items are written, so an ordered list nested in the first one gets 3 while
    // its parent holds 2. numbering_part in the new package defines instances by this same
    // formula; change both together.
    if (state.writes_numbering && type != "blockquote") {
      number_id = type == "bulletList" ? "1" : std::to_string(2 + state.ordered_lists++);
    }
    for (const Json& item : block["content"].items()) {
      // A child that is not a list item, as in a quote, is wrapped in an array of one so that the
      // loop below handles both cases.
      const Json children = item["type"].text() == "listItem" ? item["content"] : Json::array({item});
      for (const Json& inner : children.items()) {
        // The hints go onto a copy, and only onto paragraphs directly inside the item. A nested
        // list passes through the recursion unmarked and gives its own paragraphs their hints and
        // number.
        Json flattened = inner;
        if (inner["type"].text() == "paragraph") {
          if (type == "blockquote")
            flattened.set("_patchBlockquote", true);
          else
            flattened.set("_patchListKind", type);
          if (!number_id.empty()) flattened.set("_listNumber", number_id);
        }
        for (XmlElement& element : write_body_block(flattened, context, state)) out.push_back(std::move(element));
      }
    }
  } else if (type == "codeBlock") {
    // Relabelled as a paragraph and sent straight to text_paragraph. This skips the test for empty
    // text above, so an empty code block still produces a paragraph.
    Json paragraph = block;
    paragraph.set("type", "paragraph");
    out.push_back(text_paragraph(paragraph, context, state));
  } else if (type == "mathBlock" || type == "blockMath") {
    if (auto omml = parse_omml(block["attrs"])) {
      XmlElement paragraph = xml_element_new("w:p");
      // A bare m:oMath in a paragraph is an inline equation; m:oMathPara around it makes it a
      // displayed one. A root of another name is inserted as it stands.
      if (has_local_name(*omml, "oMath")) {
        XmlElement display = xml_element_new("m:oMathPara");
        push_element(display, std::move(*omml));
        omml = std::move(display);
      }
      push_element(paragraph, std::move(*omml));
      out.push_back(std::move(paragraph));
    }
  } else if (type == "pageBreak") {
    out.push_back(page_break_paragraph());
  } else if (type == "horizontalRule") {
    out.push_back(rule_paragraph());
  } else if (type == "table") {
    if (auto table = write_table_block(block, context, state)) out.push_back(std::move(*table));
  } else if (type == "image") {
    // A picture between paragraphs is wrapped in one of its own, since a run cannot stand directly
    // in the body; text_paragraph then centres it.
    Json paragraph = Json::object({{"type", "paragraph"}, {"content", Json::array({block})}});
    out.push_back(text_paragraph(paragraph, context, state));
  }
  return out;
}

// Tests the node's own marks, then its children depth first, and stops at the first hit.
bool has_mark_below(const Json& node, std::string_view type) {
  if (node["marks"].is_array() && has_mark(node["marks"], type)) return true;
  return std::ranges::any_of(node["content"].items(), [&](const Json& child) { return has_mark_below(child, type); });
}

// Resolves the caller's profile once and copies out the values that the writers need, each with a
// fallback for a missing entry.
ExportContext make_export_context(const Json& caller_profile) {
  ExportContext context{.profile = resolve_format_profile(caller_profile)};
  context.east_asia_body = json_str_at(context.profile, {"fonts", "eastAsiaBody"}, "SimSun");
  context.east_asia_heading = json_str_at(context.profile, {"fonts", "eastAsiaHeading"}, "SimHei");
  context.ascii_body = json_str_at(context.profile, {"fonts", "asciiBody"}, "Times New Roman");
  context.ascii_heading = json_str_at(context.profile, {"fonts", "asciiHeading"}, "Times New Roman");
  context.page_width_mm = json_number_at(context.profile, {"page", "widthMm"}, 210);
  context.left_mm = json_number_at(context.profile, {"page", "leftMm"}, 25.4);
  context.right_mm = json_number_at(context.profile, {"page", "rightMm"}, 25.4);
  const double text_mm = context.page_width_mm - context.left_mm - context.right_mm;
  // With the default page, 210 less twice 25.4 leaves 159.2 mm, about 6.27 inches, and 92 percent
  // of that is about 5.77. The floor of 2.5 keeps the limit positive even when the margins use up
  // the whole page, which the scaling in picture_run depends on.
  context.max_image_inches = std::max(2.5, text_mm / 25.4 * 0.92);
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The trailing Z says UTC, hence gmtime_r. The struct counts years from 1900 and months from 0,
  // which the two additions make up for.
  context.timestamp = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return context;
}

}  // namespace orvanta::docx
