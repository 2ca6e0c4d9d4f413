/*
 * Splits a start tag's attribute text into pairs of name and raw value, and decodes a value or
 * strips a prefix as separate steps. Decoding apart from parsing means one unresolvable reference
 * spoils only its own value, not the whole list.
 */
#include "commands/svg/attributes.h"

#include "base/text.h"
#include "base/xml.h"

namespace orvanta::svg {

// The names and values returned are views into `text`, which must outlive them.
std::vector<XmlAttribute> parse_xml_attributes(std::string_view text) {
  std::vector<XmlAttribute> attributes;
  size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && is_ascii_space(text[at])) ++at;
  };
  while (true) {
    skip_blanks();
    if (at >= text.size() || text[at] == '/' || text[at] == '>') break;
    const size_t name_start = at;
    while (at < text.size() && !is_ascii_space(text[at]) && text[at] != '=' && text[at] != '/') ++at;
    const std::string_view name = text.substr(name_start, at - name_start);
    skip_blanks();
    if (at >= text.size() || text[at] != '=') break;
    ++at;
    skip_blanks();
    // An unquoted value ends the parse: `a="1" b=2 c="3"` yields only a.
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) break;
    const char quote = text[at++];
    const size_t close = text.find(quote, at);
    if (close == std::string_view::npos) break;
    attributes.push_back({name, text.substr(at, close - at)});
    at = close + 1;
  }
  return attributes;
}

std::optional<std::string> unescape_xml_value(std::string_view raw) {
  std::string value;
  value.reserve(raw.size());
  for (size_t at = 0; at < raw.size();) {
    if (raw[at] != '&') {
      value.push_back(raw[at++]);
      continue;
    }
    const size_t end = raw.find(';', at);
    if (end == std::string_view::npos) return std::nullopt;
    const auto resolved = resolve_xml_reference(raw.substr(at + 1, end - at - 1));
    if (!resolved) return std::nullopt;
    value += *resolved;
    at = end + 1;
  }
  return value;
}

// Only the first prefix goes, so "a:b:c" gives "b:c".
std::string local_name(std::string_view name) {
  if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return ascii_lower(to_valid_utf8(name));
}

}  // namespace orvanta::svg
