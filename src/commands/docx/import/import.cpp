/*
 * Converts the body of a Word package into the editor's block tree. `walk_body` loads styles,
 * numbering, relationships and media, then feeds the body's direct paragraphs and tables to one
 * `BodyImport` in document order. That order matters, because an open list, the references section
 * and the title carry over from one paragraph to the next. Pending list items reach the blocks
 * only when the list closes, so `finish` has to come last. `import_docx` keeps the title and
 * inspection report from the walk, `import_body_blocks` the origins.
 */
#include "commands/docx/import/import.h"

#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "commands/docx/import/editor_json.h"
#include "commands/docx/import/inline_content.h"
#include "commands/docx/import/styles.h"
#include "commands/docx/import/tables.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

using editor::node;
using editor::node_with;

constexpr std::string_view kBulletList = "bulletList";
constexpr std::string_view kOrderedList = "orderedList";

std::string_view list_type(bool ordered) { return ordered ? kOrderedList : kBulletList; }

// Null passes through, so lookups can be chained: a missing `numPr` makes the search for `numId`
// inside it null as well.
const XmlElement* child_of(const XmlElement* element, std::string_view local) {
  return element ? xml_find_child(*element, local) : nullptr;
}

std::optional<std::string_view> num_id(const XmlElement* properties) {
  const XmlElement* id = child_of(child_of(properties, "numPr"), "numId");
  return id ? xml_get_attr(*id, "val") : std::nullopt;
}

bool is_hard_break(const Json& inline_node) { return inline_node["type"].text() == "hardBreak"; }

// A paragraph of nothing but breaks ends up empty, which lets `add_paragraph` go on to its
// page-break and border tests. List items are not trimmed.
void trim_hard_breaks(Json::Array& content) {
  while (!content.empty() && is_hard_break(content.back())) content.pop_back();
  const auto first = std::ranges::find_if_not(content, is_hard_break);
  content.erase(content.begin(), first);
}

bool holds_type(const Json::Array& content, std::string_view type) {
  return std::ranges::any_of(content, [&](const Json& item) { return item["type"].text() == type; });
}

/// A first-line indent of two characters or more, from character units when they are given, else from twips.
bool has_first_line_indent(const XmlElement* properties) {
  const XmlElement* indent = child_of(properties, "ind");
  if (!indent) return false;
  // `firstLineChars` counts hundredths of a character, so the test passes from 100, one character,
  // upwards. Once this attribute parses, `firstLine` is not consulted, even if the result is no.
  if (const auto chars = parse_number<double>(xml_get_attr(*indent, "firstLineChars").value_or(""))) {
    return *chars >= 100;
  }
  const auto twips = parse_number<double>(xml_get_attr(*indent, "firstLine").value_or(""));
  // Twips are twentieths of a point: 280 gives 14 points and passes, 240 gives 12 and does not.
  return twips && *twips / 20 >= 14;
}

// With the rule `auto`, or none, `line` counts 240ths of a single line: 360 gives 1.5 and 276
// gives 1.15. Other rules state a height instead of a multiple, so they yield nothing.
std::optional<double> line_spacing(const XmlElement* properties) {
  const XmlElement* spacing = child_of(properties, "spacing");
  if (!spacing) return std::nullopt;
  const auto rule = xml_get_attr(*spacing, "lineRule");
  const auto line = parse_number<double>(xml_get_attr(*spacing, "line").value_or(""));
  if ((rule && *rule != "auto") || !line) return std::nullopt;
  const double value = std::round(*line / 240 * 100) / 100;
  // The range is tested after rounding, so 239 becomes 1.0 and is kept. Written as a negation, the
  // test also turns away a NaN.
  if (!(value >= 1 && value <= 3)) return std::nullopt;
  return value;
}

bool has_page_break_before(const XmlElement* properties) {
  const XmlElement* flag = child_of(properties, "pageBreakBefore");
  return flag && is_switch_on(*flag);
}

/// Walks the body once, keeping the state that runs from one paragraph to the next.
class BodyImport {
 public:
  BodyImport(const StyleMap& styles, const NumberingMap& numbering, const InlineContext& context, double page_width)
      : styles_(styles), numbering_(numbering), context_(context), page_width_(page_width) {}

  void add_paragraph(const XmlElement& paragraph) {
    Json::Array content = convert_paragraph_content(paragraph, context_);
    const std::string style = ascii_lower(paragraph_style_name(paragraph, styles_));
    // Inside the references section a numbered paragraph is not gathered into a list. It goes on
    // as a text block, so that `block_role` can mark it as a reference.
    if (const auto kind = list_kind(paragraph, style); kind && !in_references_) {
      return add_list_item(*kind, std::move(content));
    }
    close_list();
    trim_hard_breaks(content);
    const std::string text = editor_inline_text(content);
    // A picture makes the paragraph a text block even when it has no text; without this test it
    // could fall through to the page-break and border cases below and be lost.
    if (holds_type(content, "image")) return add_text_block(paragraph, std::move(content), text, style);
    if (holds_type(content, "mathInline") || !text.empty()) {
      // Only an equation standing alone becomes a block. `display` is set just for `m:oMathPara`,
      // so an inline `m:oMath`, or an equation with text beside it, stays inside a paragraph.
      if (content.size() == 1 && text.empty() && content[0]["attrs"]["display"].as_bool() == true) {
        const std::string omml = content[0]["attrs"]["rawOmml"].text();
        return push_block(node("mathBlock", "attrs", editor::record("latex", "", "rawOmml", omml)));
      }
      return add_text_block(paragraph, std::move(content), text, style);
    }
    // `convert_run` leaves page breaks out of the content, so the source paragraph is asked again
    // here. An empty paragraph with neither a page break nor a border leaves no block at all.
    if (has_page_break(paragraph)) return push_block(node("pageBreak"));
    if (child_of(xml_find_child(paragraph, "pPr"), "pBdr")) push_block(node("horizontalRule"));
  }

  void add_table(const XmlElement& table) {
    // Closing the list first puts its items ahead of the table in the blocks.
    close_list();
    origins.push_back(current);
    blocks_.push_back(convert_table(table, page_width_, context_));
  }

  // Call once, after the last child: it flushes the list still open and moves the blocks out. The
  // bare paragraph given to an empty document has no entry in `origins`.
  Json::Array finish() {
    close_list();
    if (blocks_.empty()) blocks_.push_back(node("paragraph"));
    return std::move(blocks_);
  }

  /// The body child that the walk reads now; every block and list item made from it records it.
  size_t current = 0;
  /// The source child of each block, a list counting as its items, in the order they were made.
  std::vector<size_t> origins;
  // The first non-empty text of a `docTitle` paragraph or a level 1 heading; later ones do not
  // replace it.
  std::string title;

 private:
  /// A heading is never a list item, even when Word numbers it; numbering "0" takes a paragraph out of any list.
  std::optional<std::string_view> list_kind(const XmlElement& paragraph, const std::string& style) const {
    const XmlElement* properties = xml_find_child(paragraph, "pPr");
    const auto id = num_id(properties);
    if (id == "0" || heading_level(paragraph, styles_)) return std::nullopt;
    // The style name, already in lower case, outranks the numbering properties: a "list number"
    // paragraph is an ordered item even without a `numPr`.
    if (contains(style, "list number") || contains(style, "编号")) return kOrderedList;
    if (contains(style, "list bullet") || contains(style, "项目符号")) return kBulletList;
    if (const auto style_kind = style_list_kind(properties)) return list_type(*style_kind == ListKind::ordered);
    if (child_of(properties, "numPr")) {
      // A `numPr` without an id, or with one that the numbering map lacks, counts as a bullet.
      const auto found = id ? numbering_.find(std::string(*id)) : numbering_.end();
      return list_type(found != numbering_.end() && found->second);
    }
    // Comes last because it is the loosest test: "list paragraph" without numbering becomes a
    // bullet item, but with a `numPr` the numbering has already decided.
    if (contains(style, "list")) return kBulletList;
    return std::nullopt;
  }

  std::optional<ListKind> style_list_kind(const XmlElement* properties) const {
    const XmlElement* style = child_of(properties, "pStyle");
    const auto id = style ? xml_get_attr(*style, "val") : std::nullopt;
    const auto found = id ? styles_.find(std::string(*id)) : styles_.end();
    return found != styles_.end() ? found->second.list_kind : std::nullopt;
  }

  void add_list_item(std::string_view kind, Json::Array content) {
    // Only a change of kind splits a list. Neighbouring items of one kind share a list even if
    // their numbering ids differ, and their level is not read, which keeps lists flat.
    if (pending_kind_ && *pending_kind_ != kind) close_list();
    pending_kind_ = std::string(kind);
    std::vector<Json::Member> members;
    if (!content.empty()) members.emplace_back("content", std::move(content));
    // Recorded for each item now, not when the list is flushed, because a list counts in `origins`
    // as its items.
    origins.push_back(current);
    pending_items_.push_back(node("listItem", "content", editor::only(node_with("paragraph", std::move(members)))));
  }

  void push_block(Json block) {
    origins.push_back(current);
    blocks_.push_back(std::move(block));
  }

  // Runs before each block that is not a list item and again at the end, often with nothing
  // pending.
  void close_list() { flush_list_block(pending_kind_, pending_items_, blocks_); }

  // The first match wins, so a style name outranks any guess from the text. Text longer than 110
  // characters is a caption only if its style says so.
  std::optional<std::string_view> block_role(const std::string& style, const XmlElement& paragraph,
                                             const std::string& text) const {
    const std::string_view name = trim(style);
    const size_t length = char_count(text);
    if (name == "title" || name == "标题" || name == "文档标题") return "docTitle";
    if (name == "subtitle" || name == "副标题") return "docSubtitle";
    if (contains(name, "caption") || contains(name, "题注")) return "caption";
    if (in_references_ && is_numbered_entry_text(text)) return "reference";
    if (length <= 110 && is_caption_text(text)) return "caption";
    // White space is removed first, so a label spaced out for looks still matches.
    if (starts_with_label(remove_whitespace(text), kAbstractLabels)) return "abstract";
    if (starts_with_label(text, kKeywordLabels)) return "keywords";
    // A guess for a document without a title style: the first block, at most 64 characters long,
    // with a font size of 16 points or more. A paragraph without a known size counts as 0 and
    // fails.
    if (blocks_.empty() && length <= 64 && max_font_size_pt(paragraph).value_or(0) >= 16) return "docTitle";
    return std::nullopt;
  }

  void add_text_block(const XmlElement& paragraph, Json::Array content, const std::string& text,
                      const std::string& style) {
    const XmlElement* properties = xml_find_child(paragraph, "pPr");
    const auto level = heading_level(paragraph, styles_);
    const auto align = paragraph_alignment(paragraph);
    // Must be settled before the block is pushed, since the title guess asks whether `blocks_` is
    // still empty.
    const auto role = block_role(style, paragraph, text);
    const bool break_before = has_page_break_before(properties);
    std::vector<Json::Member> attrs;
    // Tested ahead of the level, so a large opening heading becomes a title paragraph. For real
    // headings the other roles are ignored.
    if (role == "docTitle") {
      if (title.empty()) title = text;
      attrs = {{"blockRole", "docTitle"}, {"textAlign", align.value_or("center")}};
      if (break_before) attrs.emplace_back("pageBreakBefore", true);
      push_block(node("paragraph", "attrs", Json::record(std::move(attrs)), "content", std::move(content)));
    } else if (level) {
      if (title.empty() && *level == 1) title = text;
      attrs = {{"level", *level}};
      if (align) attrs.emplace_back("textAlign", *align);
      if (break_before) attrs.emplace_back("pageBreakBefore", true);
      push_block(node("heading", "attrs", Json::record(std::move(attrs)), "content", std::move(content)));
    } else if (contains(style, "quote") || contains(style, "引用")) {
      // The editor wants a quote's paragraph without attributes, so alignment and page break are
      // not carried over.
      push_block(node("blockquote", "content", editor::only(node("paragraph", "content", std::move(content)))));
    } else {
      if (role) attrs.emplace_back("blockRole", *role);
      if (align) attrs.emplace_back("textAlign", *align);
      if (break_before) attrs.emplace_back("pageBreakBefore", true);
      if (has_first_line_indent(properties)) attrs.emplace_back("firstLineIndentChars", 2);
      if (const auto spacing = line_spacing(properties)) attrs.emplace_back("lineSpacing", *spacing);
      std::vector<Json::Member> members;
      if (!attrs.empty()) members.emplace_back("attrs", Json::record(std::move(attrs)));
      members.emplace_back("content", std::move(content));
      push_block(node_with("paragraph", std::move(members)));
    }
    // Set after the role was chosen, so the heading itself is not judged as an entry. Nothing
    // clears the flag: it holds to the end of the body.
    if (is_references_heading(text)) in_references_ = true;
  }

  // These three are borrowed, so they must outlive the walk; `walk_body` keeps them as locals
  // declared before it.
  const StyleMap& styles_;
  const NumberingMap& numbering_;
  const InlineContext& context_;
  double page_width_;
  Json::Array blocks_;
  bool in_references_ = false;
  std::optional<std::string> pending_kind_;
  Json::Array pending_items_;
};

std::optional<std::string> read_part(const ZipReader& archive, const std::string& name) {
  // Starts at zero for each part, so the parts do not add up against one another.
  uint64_t total = 0;
  return read_docx_part_text(archive, name, total);
}

}  // namespace

namespace {

struct WalkedBody {
  Json doc;
  std::string title;
  std::vector<size_t> origins;
};

WalkedBody walk_body(const ZipReader& archive, const XmlElement& root) {
  const StyleMap styles = load_style_map(read_part(archive, "word/styles.xml"));
  const NumberingMap numbering = load_numbering_map(read_part(archive, "word/numbering.xml"));
  const RelationshipMap relationships = load_relationships(read_part(archive, "word/_rels/document.xml.rels"));
  const XmlElement& body = require_body_element(xml_find_child(root, "body"));
  // Uses are counted over the whole body, tables included, before anything is converted. The
  // catalogue relies on the count to know when it can give an image away instead of copying it.
  const MediaCatalogue media(archive, count_media_uses(body, relationships));
  // One counter for the whole walk, shared through the context, so fallback revision numbers do
  // not start again in each paragraph.
  uint64_t revisions = 0;
  const InlineContext context{relationships, media, revisions};
  BodyImport walk(styles, numbering, context, page_content_width_px(body));
  for (const XmlNode& child : body.children) {
    const XmlElement* element = child.element();
    if (element && has_local_name(*element, "p")) walk.add_paragraph(*element);
    if (element && has_local_name(*element, "tbl")) walk.add_table(*element);
    // Counts child elements that yield no block too, while text between elements does not count.
    // For a paragraph, a section properties element and a table, the table's origin is 2.
    if (element) ++walk.current;
  }
  Json doc = node("doc", "content", walk.finish());
  return {.doc = std::move(doc), .title = std::move(walk.title), .origins = std::move(walk.origins)};
}

}  // namespace

DocxImportResult import_docx(std::string_view bytes) {
  // The inspection has parsed the main document already; the import reads on from the same parse.
  const ZipReader archive = open_docx_archive(bytes, "无效的 .docx 压缩包: ");
  InspectedPackage inspected = inspect_package(archive);
  WalkedBody walked = walk_body(archive, inspected.main.root);
  // The report is moved out only now that the walk, which reads the tree held by `inspected`, is
  // done.
  return {.title = std::move(walked.title), .doc = std::move(walked.doc), .inspection = std::move(inspected.report)};
}

ImportedBlocks import_body_blocks(const ZipReader& archive, const XmlElement& root) {
  WalkedBody walked = walk_body(archive, root);
  return {.doc = std::move(walked.doc), .origins = std::move(walked.origins)};
}

// Takes the result by value, so a caller has to move it in to spare the copy.
Json import_reply(DocxImportResult result) {
  std::vector<Json::Member> members;
  members.emplace_back("ok", result.ok);
  members.emplace_back("title", std::move(result.title));
  members.emplace_back("doc", std::move(result.doc));
  members.emplace_back("inspection", Json(result.inspection));
  members.emplace_back("error", std::move(result.error));
  return Json::record(std::move(members));
}

}  // namespace orvanta::docx
