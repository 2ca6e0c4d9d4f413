/*
 * Builds look-up maps from a package's side parts and classifies single paragraphs, tables and
 * texts with functions that keep no state between calls. The three loaders work alike: XML that is
 * absent or does not parse gives an empty map, and a repeated id keeps its last definition. The
 * paragraph tests take the style map as an argument, so it has to be loaded before headings are
 * asked for. The text tests trim their input first and work on UTF-8, comparing whole characters
 * wherever a set can hold Chinese ones. The width helpers are separate arithmetic steps that a
 * caller chains.
 */
#include "commands/docx/import/styles.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "commands/docx/import/editor_json.h"

namespace orvanta::docx {
namespace {

// Numerals that may open a caption number, as in "图一". Unlike kChineseCounting, the set has no 百.
constexpr std::string_view kChineseNumerals = "一二三四五六七八九十";

// Folds an absent part and a failed parse into one empty result, so that each loader has a single
// case to test.
std::optional<XmlDocument> parse_if_possible(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return if_possible([&] { return parse_xml_document(*text); });
}

// Visits direct children only; an element of the same name deeper in the tree is not reported.
template <class Visit>
void for_each_child_named(const XmlElement& element, std::string_view local, const Visit& visit) {
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_local_name(*inner, local)) visit(*inner);
  }
}

// Accepts a null element so that look-ups can be chained: a missing parent, child or attribute all
// give nothing.
std::optional<std::string_view> child_attr(const XmlElement* element, std::string_view child, std::string_view name) {
  const XmlElement* found = element ? xml_find_child(*element, child) : nullptr;
  return found ? xml_get_attr(*found, name) : std::nullopt;
}

const XmlElement* paragraph_properties(const XmlElement& paragraph) { return xml_find_child(paragraph, "pPr"); }

std::optional<std::string_view> paragraph_style_id(const XmlElement& paragraph) {
  return child_attr(paragraph_properties(paragraph), "pStyle", "val");
}

// Text that is present but is not a number gives the fallback too.
double number_or(std::optional<std::string_view> text, double fallback) {
  const auto value = text ? parse_number<double>(*text) : std::nullopt;
  return value.value_or(fallback);
}

// With digits only, the search returns npos, and substr would throw on that; the min turns it into
// the text's size and so into an empty rest.
std::string_view skip_ascii_digits(std::string_view text) {
  return text.substr(std::min(text.size(), text.find_first_not_of("0123456789")));
}

/// The text after "[digits]", when it begins so.
std::optional<std::string_view> after_bracket_number(std::string_view text) {
  if (!text.starts_with('[')) return std::nullopt;
  const size_t closing = text.find(']');
  // "[]" puts the closing bracket at 1 and is refused, while "[7] Smith" gives " Smith".
  if (closing == text.npos || closing == 1) return std::nullopt;
  if (!skip_ascii_digits(text.substr(1, closing - 1)).empty()) return std::nullopt;
  return text.substr(closing + 1);
}

// Looks at the first occurrence of the word only, and the digit must follow it directly. The name
// must already be in lower case, as the words passed in are.
std::optional<int> level_after_word(std::string_view name, std::string_view word) {
  const size_t at = name.find(word);
  if (at == name.npos || at + word.size() >= name.size()) return std::nullopt;
  const char digit = name[at + word.size()];
  if (digit < '1' || digit > '6') return std::nullopt;
  // Levels 5 and 6 fold into the deepest one kept: "heading6" gives 4.
  return std::min(digit - '0', 4);
}

// Outline levels count from 0, so 0 gives heading 1 and 3 gives heading 4. Deeper ones give
// nothing here, whereas a style name's digit is clamped.
std::optional<int> outline_heading(std::optional<int64_t> outline) {
  if (!outline || *outline < 0 || *outline > 3) return std::nullopt;
  return static_cast<int>(*outline) + 1;
}

StyleInfo style_info(const XmlElement& style, std::string_view id) {
  StyleInfo info{.name = std::string(child_attr(&style, "name", "val").value_or(id))};
  if (const XmlElement* properties = xml_find_child(style, "pPr")) {
    if (const auto outline = child_attr(properties, "outlineLvl", "val")) {
      info.outline_level = parse_number<int64_t>(*outline);
    }
    if (xml_find_child(*properties, "numPr")) {
      const std::string lower = ascii_lower(info.name);
      // The XML here only says that the style is a list; its name decides the kind. "List Number"
      // is ordered, and a name with neither word is taken as bulleted.
      info.list_kind = contains(lower, "number") || contains(lower, "编号") ? ListKind::ordered : ListKind::bullet;
    }
  }
  return info;
}

/// Level 0 decides, else the first level there is.
const XmlElement* deciding_level(const XmlElement& abstract) {
  const XmlElement* first = nullptr;
  for (const XmlNode& child : abstract.children) {
    const XmlElement* level = child.element();
    if (!level || !has_local_name(*level, "lvl")) continue;
    if (xml_get_attr(*level, "ilvl") == "0") return level;
    if (!first) first = level;
  }
  return first;
}

}  // namespace

// Compares decoded characters, since many Chinese characters share their leading bytes and a byte
// test would match wrongly. An empty text or set gives false.
bool starts_with_one_of(std::string_view text, std::string_view set) {
  if (text.empty()) return false;
  size_t position = 0;
  const char32_t first = next_char(text, position);
  // next_char moves `at` past the character it decodes, which is what advances this loop.
  for (size_t at = 0; at < set.size();) {
    if (next_char(set, at) == first) return true;
  }
  return false;
}

// Removes one whole character per turn, whatever its length in bytes, so the result never starts
// inside a character.
std::string_view skip_chars(std::string_view text, std::string_view set) {
  while (starts_with_one_of(text, set)) {
    size_t position = 0;
    next_char(text, position);
    text.remove_prefix(position);
  }
  return text;
}

StyleMap load_style_map(const std::optional<std::string>& styles_xml) {
  StyleMap styles;
  const auto document = parse_if_possible(styles_xml);
  if (!document) return styles;
  for_each_child_named(document->root, "style", [&](const XmlElement& style) {
    if (const auto id = xml_get_attr(style, "styleId"))
      styles.insert_or_assign(std::string(*id), style_info(style, *id));
  });
  return styles;
}

NumberingMap load_numbering_map(const std::optional<std::string>& numbering_xml) {
  NumberingMap numbering;
  const auto document = parse_if_possible(numbering_xml);
  if (!document) return numbering;
  // Instances point to abstract definitions by id, so the definitions are gathered in a pass of
  // their own first. The order of the two kinds in the part then does not matter.
  std::unordered_map<std::string, bool> abstract_ordered;
  for_each_child_named(document->root, "abstractNum", [&](const XmlElement& abstract) {
    const auto id = xml_get_attr(abstract, "abstractNumId");
    if (!id) return;
    const auto format = child_attr(deciding_level(abstract), "numFmt", "val");
    // Every format but "bullet" counts as ordered, "decimal" and "upperRoman" alike. A definition
    // without a level or a format counts as unordered.
    abstract_ordered.insert_or_assign(std::string(*id), format && *format != "bullet");
  });
  for_each_child_named(document->root, "num", [&](const XmlElement& num) {
    const auto id = xml_get_attr(num, "numId");
    const auto abstract = child_attr(&num, "abstractNumId", "val");
    if (!id || !abstract) return;
    const auto found = abstract_ordered.find(std::string(*abstract));
    // An instance whose definition is not found still gets an entry, as unordered.
    numbering.insert_or_assign(std::string(*id), found != abstract_ordered.end() && found->second);
  });
  return numbering;
}

RelationshipMap load_relationships(const std::optional<std::string>& relationships_xml) {
  RelationshipMap relationships;
  const auto document = parse_if_possible(relationships_xml);
  if (!document) return relationships;
  for_each_child_named(document->root, "Relationship", [&](const XmlElement& relationship) {
    const auto id = xml_get_attr(relationship, "Id");
    const auto target = xml_get_attr(relationship, "Target");
    if (id && target) relationships.insert_or_assign(std::string(*id), std::string(*target));
  });
  return relationships;
}

// Word measures in twentieths of a point, 1440 to the inch, so 15 make one pixel at 96 per inch.
// The fallbacks describe an A4 page with one-inch margins: 11906 - 1440 - 1440 = 9026, and 9026 /
// 15 is about 602, the default.
double page_content_width_px(const XmlElement& body) {
  constexpr double kDefault = 602;
  const XmlElement* section = xml_find_child(body, "sectPr");
  if (!section) return kDefault;
  const double width = number_or(child_attr(section, "pgSz", "w"), 11906);
  const double left = number_or(child_attr(section, "pgMar", "left"), 1440);
  const double right = number_or(child_attr(section, "pgMar", "right"), 1440);
  const double text_width = width - left - right;
  // Written as a negation so that NaN takes the default as well. Text areas of an inch or less do
  // too, and wider ones are held between 360 and 780 pixels.
  if (!(text_width > 1440)) return kDefault;
  return std::clamp(text_width / 15, 360.0, 780.0);
}

// The left edge and the inner vertical rules decide. A table without borders of its own counts as
// three-line, and so does one whose two sides are unset, "none" or "nil".
bool is_three_line_table(const XmlElement& table) {
  const XmlElement* properties = xml_find_child(table, "tblPr");
  const XmlElement* borders = properties ? xml_find_child(*properties, "tblBorders") : nullptr;
  if (!borders) return true;
  const auto drawn = [&](std::string_view side) {
    const auto value = child_attr(borders, side, "val");
    return value && *value != "none" && *value != "nil";
  };
  return !drawn("left") && !drawn("insideV");
}

std::vector<double> scale_column_widths(const std::vector<double>& widths, double total, double target,
                                        double minimum) {
  std::vector<double> scaled;
  scaled.reserve(widths.size());
  for (const double width : widths) {
    const double value = width / total * target;
    // 0 / 0 gives NaN, and std::max would hand a NaN first argument back, hence the explicit test.
    // With a total of 4000 and a target of 602, a width of 1000 becomes 150.5. Raising narrow
    // columns to the minimum can push the sum above the target.
    scaled.push_back(std::isnan(value) ? minimum : std::max(value, minimum));
  }
  return scaled;
}

std::vector<uint32_t> column_widths_to_pixels(const std::vector<double>& widths) {
  std::vector<uint32_t> pixels;
  pixels.reserve(widths.size());
  for (const double width : widths) {
    // Converting a double outside the range of uint32_t is undefined, so both ends are settled
    // before the cast. NaN and negative widths become 0, and fractions are cut off.
    pixels.push_back(!(width > 0) ? 0 : width >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(width));
  }
  return pixels;
}

std::optional<std::string> paragraph_alignment(const XmlElement& paragraph) {
  const auto value = child_attr(paragraph_properties(paragraph), "jc", "val");
  if (!value) return std::nullopt;
  if (*value == "both" || *value == "distribute") return "justify";
  if (*value == "left" || *value == "right" || *value == "center") return std::string(*value);
  return std::nullopt;
}

// An id missing from the map stands in for the name, so a paragraph styled "Heading1" is still
// recognised as a heading when the styles part could not be loaded.
std::string paragraph_style_name(const XmlElement& paragraph, const StyleMap& styles) {
  const auto id = paragraph_style_id(paragraph);
  if (!id) return "";
  const auto found = styles.find(std::string(*id));
  return found != styles.end() ? found->second.name : std::string(*id);
}

// The sources are tried in order: the style's name, the paragraph's own outline level, then the
// style's. A style named "heading2" therefore gives 2 even when its outline level is 0.
std::optional<int> heading_level(const XmlElement& paragraph, const StyleMap& styles) {
  const std::string name = ascii_lower(paragraph_style_name(paragraph, styles));
  if (const auto level = level_after_word(name, "heading")) return level;
  if (const auto level = level_after_word(name, "标题")) return level;
  const auto own = child_attr(paragraph_properties(paragraph), "outlineLvl", "val");
  if (const auto level = outline_heading(own ? parse_number<int64_t>(*own) : std::nullopt)) return level;
  const auto id = paragraph_style_id(paragraph);
  const auto style = id ? styles.find(std::string(*id)) : styles.end();
  return style != styles.end() ? outline_heading(style->second.outline_level) : std::nullopt;
}

std::optional<double> max_font_size_pt(const XmlElement& element, std::optional<double> largest) {
  for_each_element(element, [&](const XmlElement& inner) {
    if (!has_local_name(inner, "sz")) return;
    const auto value = xml_get_attr(inner, "val");
    const auto half_points = value ? parse_number<uint64_t>(*value) : std::nullopt;
    // Sizes are stored in half points, so 21 means 10.5. Starting from the caller's `largest` lets
    // one maximum be carried over several elements.
    if (half_points) largest = std::max(largest.value_or(0), static_cast<double>(*half_points) / 2);
  });
  return largest;
}

bool is_caption_text(std::string_view text) {
  const std::string_view t = trim(text);
  const std::string lower = ascii_lower(t);
  std::optional<std::string_view> rest;
  for (const std::string_view label : {"附图", "附表", "图", "表"}) {
    if ((rest = strip_prefix(t, label))) break;
  }
  if (!rest) {
    // Longer labels come first: for "Fig. 3", trying "fig" before "fig." would leave ". 3", which
    // does not begin with a number.
    for (const std::string_view label : {"figure", "table", "fig.", "fig"}) {
      if (lower.starts_with(label)) {
        // Cut from the unlowered text; this works because ASCII lowering keeps every byte offset.
        rest = t.substr(label.size());
        break;
      }
    }
  }
  if (!rest) return false;
  // Both "图1" and "Figure 1" are captions, as the audit reads them.
  const std::string_view number = trim_start(*rest);
  return (!number.empty() && is_ascii_digit(number.front())) || starts_with_one_of(number, kChineseNumerals);
}

// The marker alone is not an entry: "[7]" and "12." give false, "12. Smith" gives true. Trimming
// first keeps trailing blanks from passing as the entry's text.
bool is_numbered_entry_text(std::string_view text) {
  const std::string_view t = trim(text);
  if (const auto after = after_bracket_number(t)) return !after->empty();
  if (t.empty() || !is_ascii_digit(t.front())) return false;
  const std::string_view rest = skip_ascii_digits(t);
  for (const std::string_view separator : {".", "、"}) {
    if (const auto after = strip_prefix(rest, separator)) return !after->empty();
  }
  return false;
}

// The labels must be in lower case, because only the text is lowered. The colon must follow at
// once: "Abstract: We" matches, "Abstract" alone does not.
bool starts_with_label(std::string_view text, const std::vector<std::string_view>& labels) {
  const std::string lower = ascii_lower(trim(text));
  return std::ranges::any_of(labels, [&](std::string_view label) {
    const auto rest = strip_prefix(lower, label);
    return rest && (rest->starts_with(":") || rest->starts_with("："));
  });
}

bool is_references_heading(std::string_view text) {
  std::string_view t = trim(text);
  // Takes one closing mark off per turn until none is left, so "References.:" ends as
  // "References".
  while (true) {
    const auto shorter = strip_suffix(t, ":").value_or(
        strip_suffix(t, "：").value_or(strip_suffix(t, ".").value_or(strip_suffix(t, "。").value_or(t))));
    if (shorter.size() == t.size()) break;
    t = shorter;
  }
  t = trim(t);
  // Counted in characters, not bytes, so that Chinese and English headings get the same limit.
  if (t.empty() || char_count(t) > 48) return false;
  if (const auto after = after_bracket_number(t)) t = trim(*after);
  // Strips a section number: "5.1 References" loses "5.1" and then the blank. If nothing would
  // remain, the text is kept as it is.
  if (!t.empty() && (is_ascii_digit(t.front()) || t.front() == '.')) {
    const size_t number = std::min(t.size(), t.find_first_not_of("0123456789."));
    const std::string_view rest = skip_chars(t.substr(number), ".、．)） \t");
    if (!rest.empty()) t = rest;
  } else if (starts_with_one_of(t, kChineseCounting)) {
    const std::string_view rest = skip_chars(t, kChineseCounting);
    // A separator is required after the numerals, so "六、参考文献" is shortened, but a title that
    // merely begins with a numeral character is not.
    if (starts_with_one_of(rest, "、.．")) t = skip_chars(rest, "、.． \t");
  }
  constexpr std::string_view kEnglish[] = {"reference", "references", "works cited", "bibliography"};
  constexpr std::string_view kChinese[] = {"参考文献", "主要参考文献", "引用文献"};
  // The remainder must equal a known title exactly; "References and notes" is no match.
  return is_one_of(std::string_view(ascii_lower(t)), kEnglish) || is_one_of(t, kChinese);
}

void flush_list_block(std::optional<std::string>& kind, Json::Array& items, Json::Array& blocks) {
  // Taken before the early return, so that the kind is cleared even when there are no items. The
  // kind itself serves as the type name of the new node.
  const std::optional<std::string> taken = std::exchange(kind, std::nullopt);
  if (!taken || items.empty()) return;
  blocks.push_back(editor::node(*taken, "content", std::exchange(items, {})));
}

}  // namespace orvanta::docx
