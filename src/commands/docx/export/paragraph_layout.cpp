/*
 * Turns one editor block into Word paragraph properties and the base settings for its text. The
 * entry point picks a branch from the block's type and flattening marks; the branch appends
 * elements to a shared `w:pPr` and returns the size, font choice, bold and italic for the runs.
 * Many values are looked up in layers: a block attribute wins over the formatting profile, which
 * wins over a built-in default. Sizes and distances are held in points, characters or line
 * multiples and converted to Word's units just before writing. Elements land in the XML in the
 * order of the calls.
 */
#include "commands/docx/export/paragraph_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "commands/docx/export/profile.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

// Any negative number makes set_paragraph_spacing leave the attribute out, so the value from the
// paragraph's style stays in force.
constexpr double kSkip = -1;

// Casting a double outside the int64_t range is undefined, so the value is clamped just inside it
// first; infinities end at the bounds, and NaN, which clamping would let through, becomes 0.
std::string rounded(double value) {
  if (std::isnan(value)) return "0";
  return std::to_string(static_cast<int64_t>(std::clamp(std::round(value), -9.2e18, 9.2e18)));
}

XmlElement valued(std::string name, std::string value) {
  return xml_element_with_attrs(std::move(name), {{"w:val", std::move(value)}});
}

void push(XmlElement& parent, XmlElement child) { parent.children.push_back({std::move(child)}); }

// A missing key, a value that is not a number and attributes that are not an object all give the
// fallback, so callers can pass a block's `attrs` without checking it.
double attr_number(const Json& attrs, std::string_view key, double fallback) {
  const Json* value = attrs.is_object() ? attrs.find(key) : nullptr;
  return value && value->is_number() ? *value->as_double() : fallback;
}

std::string attr_text(const Json& attrs, std::string_view key, std::string_view fallback) {
  const Json* value = attrs.is_object() ? attrs.find(key) : nullptr;
  return value && value->is_string() ? value->text() : std::string(fallback);
}

bool attr_true(const Json& attrs, std::string_view key) { return attrs.is_object() && attrs[key].as_bool() == true; }

// A zero is written out too: direct formatting overrides the style, so an explicit 0 cancels a
// first-line indent that the style would bring.
void first_line(XmlElement& properties, double twips) {
  push(properties, xml_element_with_attrs("w:ind", {{"w:firstLine", rounded(twips)}}));
}

// Looks at the block's direct children only; a node nested deeper is not found.
bool holds_type(const Json& block, std::string_view type) {
  return std::ranges::any_of(block["content"].items(), [&](const Json& node) { return node["type"].text() == type; });
}

// The branches fill this by position, so the order of the fields matters: `{size, false, false,
// true}` is an italic quote.
struct Settings {
  double size;
  bool heading_fonts;
  bool bold = false;
  bool italic = false;
};

// Shared by titles, subtitles and captions. The numbers passed in are defaults that the profile's
// `group` entry may override, except `line`, which is used as given. The block's own `textAlign`
// beats the profile's alignment. Bold also selects the heading fonts, so switching bold off in the
// profile moves the text to the body fonts as well.
Settings placed(XmlElement& properties, const Json& profile, const Json& attrs, std::string_view group, double before,
                double after, double line, double size, bool bold, std::string_view align) {
  set_paragraph_spacing(properties, json_number_at(profile, {group, "spaceBeforePt"}, before),
                        json_number_at(profile, {group, "spaceAfterPt"}, after), line);
  first_line(properties, 0);
  set_paragraph_alignment(properties, attr_text(attrs, "textAlign", json_str_at(profile, {group, "align"}, align)));
  const bool is_bold = json_bool_at(profile, {group, "bold"}, bold);
  return {json_number_at(profile, {group, "sizePt"}, size), is_bold, is_bold};
}

// Judges by the opening of the trimmed text, in Chinese or in English of any letter case, so
// "TABLE 2" counts while "See table 2" does not.
bool is_table_caption(const Json& block) {
  const std::string text(trim(editor_inline_text(block["content"])));
  return text.starts_with("表") || text.starts_with("附表") || ascii_lower(text).starts_with("table");
}

/// A paragraph by its role; the properties start with `w:widowControl` and any page break before.
Settings role_paragraph(XmlElement& properties, const Json& block, const Json& profile) {
  const Json& attrs = block["attrs"];
  const std::string role = attr_text(attrs, "blockRole", "body");
  const double body_size = json_number_at(profile, {"body", "sizePt"}, 10.5);
  const double body_line = json_number_at(profile, {"body", "lineSpacing"}, 1.5);
  const std::string body_align = json_str_at(profile, {"body", "alignment"}, "justify");
  if (role == "docTitle" || role == "docSubtitle") {
    const bool title = role == "docTitle";
    push(properties, valued("w:pStyle", title ? "Title" : "Subtitle"));
    push(properties, xml_element_new("w:keepNext"));
    return title ? placed(properties, profile, attrs, "title", 6, 10, 1.25, 20, true, "center")
                 : placed(properties, profile, attrs, "subtitle", 2, 8, 1.3, 14, false, "center");
  }
  if (role == "caption") {
    // Keeps a table's caption on the same page as the paragraph or table that follows it; other
    // captions may be parted from what comes next.
    if (is_table_caption(block)) push(properties, xml_element_new("w:keepNext"));
    return placed(properties, profile, attrs, "caption", 8, 4, 1.25, 9.5, true, "center");
  }
  if (role == "abstract" || role == "keywords" || role == "meta") {
    const bool meta = role == "meta";
    set_paragraph_spacing(properties, meta ? 0 : 4, meta ? 8 : 6, meta ? 1.25 : body_line);
    first_line(properties, 0);
    set_paragraph_alignment(properties, attr_text(attrs, "textAlign", meta ? "center" : body_align));
    // Meta lines are half a point below the body but not under 9.5: a 10.5 body gives 10, and a 9
    // body gives 9.5.
    return {meta ? std::max(body_size - 0.5, 9.5) : body_size, false};
  }
  if (role == "reference") {
    const double size = json_number_at(profile, {"reference", "sizePt"}, 9);
    set_paragraph_spacing(properties, 0, 2, json_number_at(profile, {"reference", "lineSpacing"}, 1.25));
    const double hanging = json_number_at(profile, {"reference", "hangingIndentChars"}, 2);
    if (hanging > 0) {
      // One character is taken as wide as the font size, and a point is 20 twips: 2 characters at
      // 9 points give 2 * 9 * 20 = 360. Using the same figure for left and hanging puts the first
      // line back at the margin and indents the lines below it.
      const std::string twips = rounded(hanging * size * 20);
      push(properties, xml_element_with_attrs("w:ind", {{"w:left", twips}, {"w:hanging", twips}}));
    }
    set_paragraph_alignment(properties, "justify");
    return {size, false};
  }
  // Here each spacing value can be set on the block itself, then in the profile, then by default.
  // A negative result is omitted by set_paragraph_spacing.
  set_paragraph_spacing(properties,
                        attr_number(attrs, "spaceBeforePt", json_number_at(profile, {"body", "spaceBeforePt"}, 0)),
                        attr_number(attrs, "spaceAfterPt", json_number_at(profile, {"body", "spaceAfterPt"}, 4)),
                        attr_number(attrs, "lineSpacing", body_line));
  const double indent =
      attr_number(attrs, "firstLineIndentChars", json_number_at(profile, {"body", "firstLineIndentChars"}, 2));
  // With the defaults, 2 characters at 10.5 points give 420 twips. A paragraph holding a picture
  // gets no indent, which would push the picture sideways.
  if (indent > 0 && !holds_type(block, "image")) first_line(properties, indent * body_size * 20);
  set_paragraph_alignment(properties, attr_text(attrs, "textAlign", body_align));
  return {body_size, false};
}

Settings heading_paragraph(XmlElement& properties, const Json& block, const Json& profile) {
  const Json& attrs = block["attrs"];
  const auto given = attrs["level"].is_integer() ? attrs["level"].as_int() : std::nullopt;
  // A missing, non-integer or negative level becomes 1, as does 0; levels past 4 become 4, so the
  // style name and the profile key stay within 1 to 4.
  const int64_t level = given && *given >= 0 ? std::clamp<int64_t>(*given, 1, 4) : 1;
  const std::string group = fmt::format("h{}", level);
  const Json& entry = profile["headings"][group];
  push(properties, valued("w:pStyle", fmt::format("Heading{}", level)));
  if (attr_true(attrs, "pageBreakBefore")) push(properties, xml_element_new("w:pageBreakBefore"));
  // Headings stay with the next paragraph unless the attribute is explicitly false; an absent
  // value keeps the default.
  if (!(attrs.is_object() && attrs["keepWithNext"].as_bool() == false)) push(properties, xml_element_new("w:keepNext"));
  // No line spacing is written, which leaves that to the heading style.
  set_paragraph_spacing(properties, attr_number(attrs, "spaceBeforePt", json_number_at(entry, {"spaceBeforePt"}, 12)),
                        attr_number(attrs, "spaceAfterPt", json_number_at(entry, {"spaceAfterPt"}, 5)), kSkip);
  first_line(properties, 0);
  set_paragraph_alignment(properties, attr_text(attrs, "textAlign", json_str_at(entry, {"align"}, "left")));
  // Heading fonts are used whatever the weight, and the text is bold unless the profile says false
  // outright.
  return {json_number_at(entry, {"sizePt"}, 12), true, !(entry["bold"].as_bool() == false)};
}

Settings list_paragraph(XmlElement& properties, const Json& block, std::string_view number_id, const Json& profile) {
  push(properties, valued("w:pStyle", block["_patchListKind"].text() == "orderedList" ? "ListNumber" : "ListBullet"));
  // Without a numbering instance the paragraph carries just its list style. Otherwise it is
  // written at level 0 of the instance, whatever depth the item had in the editor.
  if (!number_id.empty()) {
    XmlElement numbering = xml_element_new("w:numPr");
    push(numbering, valued("w:ilvl", "0"));
    push(numbering, valued("w:numId", std::string(number_id)));
    push(properties, std::move(numbering));
  }
  set_paragraph_spacing(properties, kSkip, 3, json_number_at(profile, {"body", "lineSpacing"}, 1.5));
  return {json_number_at(profile, {"body", "sizePt"}, 10.5), false};
}

Settings quote_paragraph(XmlElement& properties, const Json& profile) {
  push(properties, xml_element_with_attrs("w:ind", {{"w:left", "420"}}));
  set_paragraph_spacing(properties, kSkip, 5, json_number_at(profile, {"body", "lineSpacing"}, 1.5));
  // Follows the same half-point reduction and 9.5 floor as meta lines, and forces italic.
  return {std::max(json_number_at(profile, {"body", "sizePt"}, 10.5) - 0.5, 9.5), false, false, true};
}

}  // namespace

// Appends a new element without looking for an existing one, so call it once per paragraph. Points
// become twips (6 gives 120), and line multiples become 240ths of a line under the `auto` rule
// (1.5 gives 360). Zero is written and overrides the style; only negative values are left out.
void set_paragraph_spacing(XmlElement& properties, double before, double after, double line) {
  XmlElement spacing = xml_element_new("w:spacing");
  if (before >= 0) spacing.attributes.push_back({"w:before", rounded(before * 20)});
  if (after >= 0) spacing.attributes.push_back({"w:after", rounded(after * 20)});
  if (line >= 0) {
    spacing.attributes.push_back({"w:line", rounded(line * 240)});
    spacing.attributes.push_back({"w:lineRule", "auto"});
  }
  push(properties, std::move(spacing));
}

// An unknown or empty name falls back to left. An existing `w:jc` is changed in place, so a second
// call replaces the alignment instead of adding a duplicate.
void set_paragraph_alignment(XmlElement& properties, std::string_view align) {
  const std::string value = align == "center"    ? "center"
                            : align == "right"   ? "right"
                            : align == "justify" ? "both"
                                                 : "left";
  if (XmlElement* jc = xml_find_child(properties, "jc")) {
    xml_set_attr(*jc, "w:val", value);
    return;
  }
  push(properties, valued("w:jc", value));
}

XmlElement export_run_properties(std::string_view east_asia, std::string_view ascii, double size, bool bold,
                                 bool italic) {
  XmlElement properties = xml_element_new("w:rPr");
  push(properties, xml_element_with_attrs("w:rFonts", {{"w:ascii", std::string(ascii)},
                                                       {"w:hAnsi", std::string(ascii)},
                                                       {"w:cs", std::string(ascii)},
                                                       {"w:eastAsia", std::string(east_asia)}}));
  if (bold) push(properties, xml_element_new("w:b"));
  if (italic) push(properties, xml_element_new("w:i"));
  // Word stores font sizes in half-points, so 10.5 becomes 21; a size finer than half a point is
  // rounded.
  const std::string half_points = rounded(size * 2);
  push(properties, valued("w:sz", half_points));
  push(properties, valued("w:szCs", half_points));
  return properties;
}

// The order of the tests sets precedence: a heading wins over list and quote marks, and a list
// item inside a quote is laid out as a list item. For a list the mere presence of `_patchListKind`
// is enough, while the quote mark must be true.
ParagraphLayout layout_paragraph(const Json& block, std::string_view number_id, const ExportContext& context) {
  XmlElement properties = xml_element_new("w:pPr");
  Settings settings{10.5, false};
  if (block["type"].text() == "heading") {
    settings = heading_paragraph(properties, block, context.profile);
  } else if (block.contains("_patchListKind")) {
    settings = list_paragraph(properties, block, number_id, context.profile);
  } else if (block["_patchBlockquote"].as_bool() == true) {
    settings = quote_paragraph(properties, context.profile);
  } else {
    push(properties, xml_element_new("w:widowControl"));
    if (attr_true(block["attrs"], "pageBreakBefore")) push(properties, xml_element_new("w:pageBreakBefore"));
    settings = role_paragraph(properties, block, context.profile);
  }
  const bool heading = settings.heading_fonts;
  // Bold and italic are kept out of the run properties and returned as flags, so that the code
  // writing the runs can combine them with the marks on the text.
  XmlElement run =
      export_run_properties(heading ? context.east_asia_heading : context.east_asia_body,
                            heading ? context.ascii_heading : context.ascii_body, settings.size, false, false);
  return {std::move(properties), std::move(run), settings.bold, settings.italic};
}

}  // namespace orvanta::docx
