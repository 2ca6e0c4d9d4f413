/*
 * Reads a template .docx and answers a format profile in JSON. The work starts from
 * `default_format_profile`, and what the template states overwrites it value by value, so what it
 * leaves out keeps its default. Styles are read into `StyleProperties` first and copied into the
 * profile second; an unset optional there means that nothing usable was said. Two guesses from the
 * body follow, the first-line indent and the three-line tables. The description is composed last,
 * because it quotes the finished values.
 */
#include "commands/docx/template_profile.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "commands/docx/export/profile.h"
#include "commands/docx/import/styles.h"
#include "commands/docx/ooxml/package.h"

namespace orvanta::docx {
namespace {

constexpr size_t kParagraphsExamined = 60;
constexpr size_t kTablesExamined = 10;
constexpr size_t kLongParagraphChars = 40;

/// A decimal number as WordprocessingML writes it, with "inf" and "nan" read as such; no white space around it.
std::optional<double> parse_decimal(std::string_view text) {
  // `std::from_chars` takes no leading plus, so one is cut off; "+-5" keeps its plus and is
  // refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

/// Halves go away from zero, as `std::round` does; a value that is not finite becomes null.
Json rounded(double value, double scale) {
  // With scale 10, 1.25 becomes 12.5, then 13, then 1.3.
  const double result = std::round(value * scale) / scale;
  return std::isfinite(result) ? Json(result) : Json();
}

const XmlElement* child(const XmlElement* element, std::string_view local) {
  return element ? xml_find_child(*element, local) : nullptr;
}

std::optional<double> decimal_attr(const XmlElement* element, std::string_view name) {
  if (!element) return std::nullopt;
  const auto value = xml_get_attr(*element, name);
  return value ? parse_decimal(*value) : std::nullopt;
}

// An empty attribute counts as absent, which keeps an empty font name from replacing a default.
std::optional<std::string> text_attr(const XmlElement* element, std::string_view name) {
  if (!element) return std::nullopt;
  const auto value = xml_get_attr(*element, name);
  if (!value || value->empty()) return std::nullopt;
  return std::string(*value);
}

void read_fonts(const XmlElement* run_properties, StyleProperties& properties) {
  const XmlElement* fonts = child(run_properties, "rFonts");
  if (!fonts) return;
  properties.east_asia = text_attr(fonts, "eastAsia");
  // An empty `ascii` says nothing, and then `hAnsi` is not asked either.
  properties.ascii = xml_get_attr(*fonts, "ascii") ? text_attr(fonts, "ascii") : text_attr(fonts, "hAnsi");
}

// WordprocessingML calls justified text "both"; values other than these three, such as "right",
// leave the alignment unset.
std::optional<std::string> alignment_of(const XmlElement* paragraph_properties) {
  const auto value = text_attr(child(paragraph_properties, "jc"), "val");
  if (value == "left" || value == "center") return value;
  if (value == "both") return "justify";
  return std::nullopt;
}

void read_spacing(const XmlElement* paragraph_properties, StyleProperties& properties) {
  const XmlElement* spacing = child(paragraph_properties, "spacing");
  // Twips are twentieths of a point: 240 gives 12 pt.
  if (const auto before = decimal_attr(spacing, "before")) properties.space_before_pt = rounded(*before / 20, 10);
  if (const auto after = decimal_attr(spacing, "after")) properties.space_after_pt = rounded(*after / 20, 10);
  const auto rule = spacing ? xml_get_attr(*spacing, "lineRule") : std::nullopt;
  // Under another rule, such as "exact", `line` is a height rather than a multiple of single
  // spacing. An absent rule means "auto".
  if (rule && *rule != "auto") return;
  if (const auto line = decimal_attr(spacing, "line")) {
    // `line` counts in 240ths of a line, so 360 gives 1.5. Results outside 1 to 3 are dropped, and
    // so is NaN, which fails both comparisons.
    const double multiple = std::round(*line / 240 * 100) / 100;
    if (multiple >= 1 && multiple <= 3) properties.line_spacing = Json(multiple);
  }
}

/// In characters when the style says so; otherwise an indent in twips of about two body characters counts as 2.
void read_indent(const XmlElement* paragraph_properties, StyleProperties& properties) {
  const XmlElement* indent = child(paragraph_properties, "ind");
  // Hundredths of a character: 200 gives 2. A stated 0 counts as an answer too, and `firstLine` is
  // then not read.
  if (const auto chars = decimal_attr(indent, "firstLineChars")) {
    properties.first_line_indent_chars = rounded(*chars / 100, 10);
    return;
  }
  const auto twips = decimal_attr(indent, "firstLine");
  if (!twips) return;
  // Depends on `size_pt` being read already. At 12 pt the threshold is 15.6 pt, so 480 twips (24
  // pt) count as 2 characters; a smaller indent leaves the property unset.
  const auto size = properties.size_pt ? properties.size_pt->as_double() : std::nullopt;
  const double threshold = size ? 1.3 * *size : 13.65;
  if (*twips / 20 >= threshold) properties.first_line_indent_chars = Json(2);
}

void set_at(Json& profile, std::string_view group, std::string_view key, Json value) {
  profile.slot(group).set(key, std::move(value));
}

void copy_body(Json& profile, const StyleProperties& body) {
  if (body.east_asia) set_at(profile, "fonts", "eastAsiaBody", *body.east_asia);
  if (body.ascii) set_at(profile, "fonts", "asciiBody", *body.ascii);
  if (body.size_pt) set_at(profile, "body", "sizePt", *body.size_pt);
  if (body.line_spacing) set_at(profile, "body", "lineSpacing", *body.line_spacing);
  if (body.space_after_pt) set_at(profile, "body", "spaceAfterPt", *body.space_after_pt);
  // A centred body style is not taken over; an unset `align` compares unequal to both and is not
  // dereferenced.
  if (body.align == "justify" || body.align == "left") set_at(profile, "body", "alignment", *body.align);
  if (body.first_line_indent_chars) set_at(profile, "body", "firstLineIndentChars", *body.first_line_indent_chars);
}

void copy_title(Json& profile, const StyleProperties& title) {
  if (title.east_asia) set_at(profile, "fonts", "eastAsiaHeading", *title.east_asia);
  if (title.size_pt) set_at(profile, "title", "sizePt", *title.size_pt);
  if (title.align == "left" || title.align == "center") set_at(profile, "title", "align", *title.align);
}

void copy_heading(Json& profile, const StyleProperties& heading, int level) {
  Json& group = profile.slot("headings").slot(fmt::format("h{}", level));
  if (heading.size_pt) group.set("sizePt", *heading.size_pt);
  if (heading.space_before_pt) group.set("spaceBeforePt", *heading.space_before_pt);
  if (heading.space_after_pt) group.set("spaceAfterPt", *heading.space_after_pt);
  if (heading.align == "left" || heading.align == "center") group.set("align", *heading.align);
}

/// Answers what the body style said, which decides whether the body text is asked about the indent.
StyleProperties copy_styles(Json& profile, const XmlElement* styles) {
  const StyleProperties body = read_style_properties(find_template_style(styles, {"Normal", "正文"}));
  const StyleProperties title = read_style_properties(find_template_style(styles, {"Title", "标题"}));
  copy_body(profile, body);
  copy_title(profile, title);
  for (int level = 1; level <= 4; ++level) {
    // The name is looked up with the space, without it and in Chinese; the spelling that comes
    // first in the list wins.
    const std::string english = fmt::format("Heading {}", level), tight = fmt::format("Heading{}", level),
                      chinese = fmt::format("标题 {}", level);
    const StyleProperties heading = read_style_properties(find_template_style(styles, {english, tight, chinese}));
    copy_heading(profile, heading, level);
    // The title and the headings share one font entry, so Heading 1 fills it in where the title
    // style names none. Deeper levels have no say.
    if (level == 1 && !title.east_asia && heading.east_asia) {
      set_at(profile, "fonts", "eastAsiaHeading", *heading.east_asia);
    }
  }
  return body;
}

void copy_page(Json& profile, const XmlElement* section) {
  const auto set_mm = [&](const XmlElement* element, std::string_view attr, std::string_view key) {
    // 1440 twips make an inch and an inch is 25.4 mm, so a width of 11906 gives 210 mm.
    if (const auto twips = decimal_attr(element, attr)) set_at(profile, "page", key, rounded(*twips / 1440 * 25.4, 10));
  };
  const XmlElement* size = child(section, "pgSz");
  set_mm(size, "w", "widthMm");
  set_mm(size, "h", "heightMm");
  const XmlElement* margins = child(section, "pgMar");
  set_mm(margins, "top", "topMm");
  set_mm(margins, "bottom", "bottomMm");
  set_mm(margins, "left", "leftMm");
  set_mm(margins, "right", "rightMm");
}

// Looks at the paragraph's own formatting, not its style: 280 twips (14 pt) or one character (100
// hundredths) is enough.
bool is_indented(const XmlElement& paragraph) {
  const XmlElement* indent = child(child(&paragraph, "pPr"), "ind");
  const auto twips = decimal_attr(indent, "firstLine");
  if (twips && *twips / 20 >= 14) return true;
  const auto chars = decimal_attr(indent, "firstLineChars");
  return chars && *chars >= 100;
}

/// Decides the body indent by the first long paragraphs when the body style does not say.
void infer_indent(Json& profile, const XmlElement& body) {
  size_t examined = 0, long_paragraphs = 0, indented = 0;
  for (const XmlNode& node : body.children) {
    const XmlElement* paragraph = node.element();
    if (!paragraph || !has_local_name(*paragraph, "p")) continue;
    if (examined == kParagraphsExamined) break;
    ++examined;
    if (char_count(trim(xml_inner_text(*paragraph))) < kLongParagraphChars) continue;
    ++long_paragraphs;
    indented += is_indented(*paragraph);
  }
  // With fewer than three long paragraphs the profile keeps its default. Otherwise half is enough:
  // 2 indented of 4 give 2, 2 of 5 give 0.
  if (long_paragraphs >= 3) set_at(profile, "body", "firstLineIndentChars", 2 * indented >= long_paragraphs ? 2 : 0);
}

// A vote among the first ten tables directly under the body, where a tie counts as three-line: 2
// of 4 give true, 1 of 3 gives false. Without tables the default stays.
void infer_three_line(Json& profile, const XmlElement& body) {
  size_t tables = 0, three_line = 0;
  for (const XmlNode& node : body.children) {
    const XmlElement* table = node.element();
    if (!table || !has_local_name(*table, "tbl")) continue;
    if (tables == kTablesExamined) break;
    ++tables;
    three_line += is_three_line_table(*table);
  }
  if (tables > 0) set_at(profile, "table", "threeLine", 2 * three_line >= tables);
}

/// "tpl_" and a short hash of the name, so that the same template gets the same id again.
std::string profile_id(std::string_view name) {
  // Unsigned overflow wraps by definition. The cast makes bytes above 127 hash alike whether
  // `char` is signed or not; without it, a Chinese name could get another id on another platform.
  uint64_t hash = 5381;
  for (const char byte : name) hash = hash * 33 + static_cast<unsigned char>(byte);
  // The name "a" gives 5381 * 33 + 97 = 177670 and so "tpl_77670". The remainder leaves room for
  // two names to share an id.
  return fmt::format("tpl_{}", hash % 100000);
}

void set_identity(Json& profile, std::string_view file_name) {
  std::string_view stem = file_name;
  if (file_name.size() >= 5 && (file_name.ends_with(".docx") || file_name.ends_with(".DOCX"))) {
    stem.remove_suffix(5);
  }
  std::string name(trim(stem));
  if (name.empty()) name = "期刊模板";
  profile.set("id", profile_id(name));
  profile.set("name", "模板：" + name);
  profile.set("shortLabel", first_chars(name, 12));
  profile.set("sourceTemplateName", file_name);
}

// Gives the value as JSON text, and "null" when the group or key is missing, so the description
// can be formatted either way.
std::string json_text_at(const Json& profile, std::string_view group, std::string_view key) {
  const Json* value = profile.find(group);
  value = value && value->is_object() ? value->find(key) : nullptr;
  return value ? value->dump() : "null";
}

void set_description(Json& profile, std::string_view file_name) {
  const Json* font = profile.find("fonts") ? profile["fonts"].find("eastAsiaBody") : nullptr;
  profile.set("description",
              fmt::format("自动提取自 {}：边距 {}/{}mm，正文 {} {}pt / {}倍行距 / 首行缩进 {} 字符", file_name,
                          json_text_at(profile, "page", "topMm"), json_text_at(profile, "page", "leftMm"),
                          font && font->is_string() ? font->text() : std::string("SimSun"),
                          json_text_at(profile, "body", "sizePt"), json_text_at(profile, "body", "lineSpacing"),
                          json_text_at(profile, "body", "firstLineIndentChars")));
}

// Both trees own their strings, so they outlive the archive they were read from. `styles` stays
// empty when the template has no styles part.
struct TemplateParts {
  XmlDocument document;
  std::optional<XmlDocument> styles;
};

TemplateParts read_template_parts(std::string_view bytes) {
  const ZipReader archive = open_docx_archive(bytes, "打开模板 .docx 失败: ");
  validate_docx_archive(archive);
  uint64_t total = 0;
  const auto document = read_docx_part_text(archive, "word/document.xml", total);
  if (!document) fail("模板 DOCX 缺少 word/document.xml");
  const auto styles = read_docx_part_text(archive, "word/styles.xml", total);
  TemplateParts parts{.document = parse_xml_document(*document)};
  if (styles) parts.styles = parse_xml_document(*styles);
  return parts;
}

}  // namespace

// Names are tried in order over all styles, so a later style that matches the first name beats an
// earlier one that matches the second. Id and display name both count, which finds "heading 1"
// under an id that is just a number. The result points into the tree given.
const XmlElement* find_template_style(const XmlElement* styles, std::initializer_list<std::string_view> names) {
  if (!styles) return nullptr;
  for (const std::string_view name : names) {
    for (const XmlNode& node : styles->children) {
      const XmlElement* style = node.element();
      if (!style || !has_local_name(*style, "style")) continue;
      const auto id = xml_get_attr(*style, "styleId");
      const XmlElement* shown = xml_find_child(*style, "name");
      const auto display = shown ? xml_get_attr(*shown, "val") : std::nullopt;
      if ((id && equals_ignore_ascii_case(*id, name)) || (display && equals_ignore_ascii_case(*display, name))) {
        return style;
      }
    }
  }
  return nullptr;
}

// Reads what the style itself says; `basedOn` is not followed, so inherited values stay unset. The
// size must come before the indent, whose threshold depends on it.
StyleProperties read_style_properties(const XmlElement* style) {
  StyleProperties properties;
  if (!style) return properties;
  const XmlElement* run_properties = xml_find_child(*style, "rPr");
  const XmlElement* paragraph_properties = xml_find_child(*style, "pPr");
  read_fonts(run_properties, properties);
  const XmlElement* size = child(run_properties, "sz");
  const auto half_points = size ? xml_get_attr(*size, "val") : std::nullopt;
  // Sizes are whole half-points: 21 gives 10.5 pt. A value that does not parse leaves the size
  // unset.
  if (const auto value = half_points ? parse_number<uint64_t>(*half_points) : std::nullopt) {
    properties.size_pt = rounded(static_cast<double>(*value) * 0.5, 10);
  }
  properties.align = alignment_of(paragraph_properties);
  read_spacing(paragraph_properties, properties);
  read_indent(paragraph_properties, properties);
  return properties;
}

Json extract_template_profile(std::string_view bytes, std::string_view file_name) {
  const TemplateParts parts = read_template_parts(bytes);
  Json profile = default_format_profile();
  set_identity(profile, file_name);
  const XmlElement* body = xml_find_child(parts.document.root, "body");
  // The `sectPr` directly under the body describes the last section; section breaks held in
  // paragraphs are not looked at.
  copy_page(profile, child(body, "sectPr"));
  const StyleProperties body_style = copy_styles(profile, parts.styles ? &parts.styles->root : nullptr);
  // An indent of 0 stated by the style is an answer as well and keeps the body text from being
  // asked.
  if (body && !body_style.first_line_indent_chars) infer_indent(profile, *body);
  if (body) infer_three_line(profile, *body);
  set_description(profile, file_name);
  return profile;
}

}  // namespace orvanta::docx
