// A formatting profile derived from a journal's or a school's Word template, so that exports follow it: page size
// and margins from the last section, fonts, sizes, spacing and alignment from the Normal, Title and Heading 1 to 4
// styles, and whether body paragraphs are indented and tables drawn with three rules from the body itself. What the
// template does not say keeps the built-in value, so the result is always a whole profile.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

/// What one style says of itself; inherited properties, document defaults and theme fonts are not followed. A
/// number that converts to something not finite is kept as null.
struct StyleProperties {
  std::optional<std::string> east_asia;
  std::optional<std::string> ascii;
  std::optional<Json> size_pt;
  std::optional<std::string> align;
  std::optional<Json> space_before_pt;
  std::optional<Json> space_after_pt;
  std::optional<Json> line_spacing;
  std::optional<Json> first_line_indent_chars;
};

/// The first `style` child of the styles root that any of the names finds, trying the names in order; ids and
/// display names are compared without ASCII case.
const XmlElement* find_template_style(const XmlElement* styles, std::initializer_list<std::string_view> names);

StyleProperties read_style_properties(const XmlElement* style);

/// The profile of the package `bytes`, named after `file_name`. Throws `Error` when the package cannot be read.
Json extract_template_profile(std::string_view bytes, std::string_view file_name);

}  // namespace orvanta::docx
