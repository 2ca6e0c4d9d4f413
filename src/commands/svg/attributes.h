// The attributes of an SVG start tag, as the XML reader hands over the text after the tag's name: for the passes
// that read a slide or name its leaves before librsvg draws it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::svg {

struct XmlAttribute {
  std::string_view name;
  /// As written, between its quotes.
  std::string_view raw;
};

/// Stops at the first malformed attribute, keeping those before it.
std::vector<XmlAttribute> parse_xml_attributes(std::string_view text);

/// Entities and character references replaced; nothing when one cannot be resolved.
std::optional<std::string> unescape_xml_value(std::string_view raw);

/// The local name after the first ":", lower-cased.
std::string local_name(std::string_view name);

}  // namespace orvanta::svg
