// The look-up tables a Word package's side parts give (styles, numbering, relationships) and the small tests that
// say what a paragraph or a table is: heading level, alignment, caption, numbered entry, abstract or keyword line,
// the heading of the references, a three-line table. None reads a file or reports an error: what is missing or
// damaged gives the documented default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

enum class ListKind { bullet, ordered };

struct StyleInfo {
  std::string name;
  std::optional<int64_t> outline_level;
  std::optional<ListKind> list_kind;
};

/// By style id, exactly.
using StyleMap = std::unordered_map<std::string, StyleInfo>;
/// Numbering instance id to whether its list is ordered.
using NumberingMap = std::unordered_map<std::string, bool>;
/// Relationship id to its target as written.
using RelationshipMap = std::unordered_map<std::string, std::string>;

StyleMap load_style_map(const std::optional<std::string>& styles_xml);
NumberingMap load_numbering_map(const std::optional<std::string>& numbering_xml);
RelationshipMap load_relationships(const std::optional<std::string>& relationships_xml);

/// The width of the page's text area in pixels at 96 per inch, from the body's own section properties.
double page_content_width_px(const XmlElement& body);
/// A table drawn without vertical rules.
bool is_three_line_table(const XmlElement& table);
std::vector<double> scale_column_widths(const std::vector<double>& widths, double total, double target, double minimum);
std::vector<uint32_t> column_widths_to_pixels(const std::vector<double>& widths);

/// "left", "right", "center" or "justify".
std::optional<std::string> paragraph_alignment(const XmlElement& paragraph);
/// The display name of the paragraph's style, else its id, else "".
std::string paragraph_style_name(const XmlElement& paragraph, const StyleMap& styles);
/// 1 to 4.
std::optional<int> heading_level(const XmlElement& paragraph, const StyleMap& styles);
/// The largest `sz` in points below the element, or `largest` when that is larger.
std::optional<double> max_font_size_pt(const XmlElement& element, std::optional<double> largest = std::nullopt);

/// A figure or table label and its number: "图1", "Table 2", "Fig. 3".
bool is_caption_text(std::string_view text);
/// "[7] ..." or "12. ..." or "3、...".
bool is_numbered_entry_text(std::string_view text);
/// The text begins with one of the labels and a colon, half or full width.
bool starts_with_label(std::string_view text, const std::vector<std::string_view>& labels);
bool is_references_heading(std::string_view text);

inline const std::vector<std::string_view> kAbstractLabels = {"摘要", "abstract"};
inline const std::vector<std::string_view> kKeywordLabels = {"关键词",  "关键字",    "keywords",
                                                             "keyword", "key words", "key word"};

/// The numerals that count chapters and sections: "一、", "第十章".
inline constexpr std::string_view kChineseCounting = "一二三四五六七八九十百";

/// Whether the text's first character is one of the characters of `set`; both are UTF-8.
bool starts_with_one_of(std::string_view text, std::string_view set);
/// The text past the characters of `set` at its front.
std::string_view skip_chars(std::string_view text, std::string_view set);

/// Closes the pending list into one block of `blocks`; the pending kind is cleared in any case.
void flush_list_block(std::optional<std::string>& kind, Json::Array& items, Json::Array& blocks);

}  // namespace orvanta::docx
