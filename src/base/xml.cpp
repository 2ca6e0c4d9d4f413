/*
 * Cuts an XML document into events by consuming a view of the unread rest from the front. The
 * first characters of the rest choose a reader, which takes its markup off and returns views into
 * the document. Start tags push their names on a stack and end tags pop them, which is how
 * mismatches are found. The free functions work on the pieces that events carry: reference names
 * and attribute text.
 */
#include "base/xml.h"

#include "base/text.h"

namespace orvanta {
namespace {

using Kind = XmlEvent::Kind;

constexpr std::string_view kSpace = " \t\n\f\r";
constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"}, {"quot", "\""}};

XmlEvent error(std::string_view reason) { return {Kind::error, {}, reason}; }

bool starts_name(unsigned char c) { return is_ascii_alpha(c) || c == '_' || c == ':' || c >= 0x80; }

/// The name of the reference that `text` begins with.
std::optional<std::string_view> reference_name(std::string_view text) {
  // The search starts after the "&". In "&amp;" the ";" is at 4, so the name is the 3 characters
  // from 1; "&;" ends at 1 and has no name.
  const size_t end = text.find_first_of(";&<> \t\n\r", 1);
  if (end == text.npos || end == 1 || text[end] != ';') return std::nullopt;
  return text.substr(1, end - 1);
}

/// The first ">" outside quotes.
size_t find_tag_end(std::string_view text) {
  size_t at = text.find_first_of(">\"'");
  while (at != text.npos && text[at] != '>') {
    // Jumps to the matching quote, so a ">" or the other kind of quote inside a value does not end
    // the tag.
    const size_t closing_quote = text.find(text[at], at + 1);
    if (closing_quote == text.npos) return text.npos;
    at = text.find_first_of(">\"'", closing_quote + 1);
  }
  return at;
}

std::string_view take_until(std::string_view& text, std::string_view stops) {
  // Without a stop character the position is npos, and the whole rest is taken.
  const std::string_view taken = text.substr(0, text.find_first_of(stops));
  text.remove_prefix(taken.size());
  return taken;
}

/// Nothing when a quote stays open.
std::optional<std::string_view> take_attribute_value(std::string_view& text) {
  if (!text.starts_with('"') && !text.starts_with('\'')) return take_until(text, " \t\n\f\r>");
  // The opening quote itself is the separator, so the value ends at the next quote of the same
  // kind.
  const auto parts = split_once(text.substr(1), text.substr(0, 1));
  if (!parts) return std::nullopt;
  text = parts->second;
  return parts->first;
}

}  // namespace

XmlReader::XmlReader(std::string_view document, XmlOptions options)
    : rest_(strip_prefix(document, "\xEF\xBB\xBF").value_or(document)), options_(options) {}

std::optional<XmlEvent> XmlReader::next() {
  if (rest_.empty()) return std::nullopt;
  if (rest_.starts_with('&')) return read_reference();
  // Text also stops at "&", so "a&amp;b" arrives as three events: text, reference, text.
  if (!rest_.starts_with('<')) return XmlEvent{Kind::text, {}, take_until(rest_, "<&")};
  if (rest_.starts_with("</")) return read_end_tag();
  // The longer openings must be tried before "<!", which would otherwise claim comments and CDATA
  // sections as document types.
  if (rest_.starts_with("<!--")) return read_enclosed(Kind::comment, "<!--", "-->");
  if (rest_.starts_with("<![CDATA[")) return read_enclosed(Kind::cdata, "<![CDATA[", "]]>");
  if (rest_.starts_with("<?")) return read_enclosed(Kind::instruction, "<?", "?>");
  if (rest_.starts_with("<!")) return read_doctype();
  return read_start_tag();
}

std::string_view XmlReader::take(size_t length) {
  // A length past the end, npos included, takes all that is left. The readers below rely on this
  // when a closing mark is not found.
  const std::string_view taken = rest_.substr(0, length);
  rest_.remove_prefix(taken.size());
  return taken;
}

XmlEvent XmlReader::read_reference() {
  const auto name = reference_name(rest_);
  // A valid reference takes its name plus "&" and ";". Otherwise only the "&" goes, and the next
  // event starts right behind it.
  take(name ? name->size() + 2 : 1);
  return name ? XmlEvent{Kind::reference, *name} : error("\"&\" begins no reference");
}

XmlEvent XmlReader::read_enclosed(Kind kind, std::string_view opening, std::string_view closing) {
  take(opening.size());
  const std::string_view content = take(rest_.find(closing));
  // When the closing mark is absent, the line above has taken everything, so nothing is left here
  // and the result is an error.
  return take(closing.size()).empty() ? error("markup is not closed") : XmlEvent{kind, {}, content};
}

XmlEvent XmlReader::read_doctype() {
  // The declarations of an internal subset have angle brackets of their own.
  size_t depth = 0;
  for (size_t at = 0; at < rest_.size(); ++at) {
    if (rest_[at] == '<') ++depth;
    // The rest begins with "<", so the depth is at least 1 before any ">" lowers it. For
    // "<!DOCTYPE a>" the ">" is at 11, and the 9 characters from 2 are the content.
    if (rest_[at] == '>' && --depth == 0) return {Kind::doctype, {}, take(at + 1).substr(2, at - 2)};
  }
  rest_ = {};
  return error("document type is not closed");
}

XmlEvent XmlReader::read_end_tag() {
  const XmlEvent tag = read_enclosed(Kind::end, "</", ">");
  if (tag.kind == Kind::error) return tag;
  const std::string_view name = trim_end(tag.text, kSpace);
  const bool matches = !open_.empty() && open_.back() == name;
  // Pops even on a mismatch, so one wrong end tag still closes one element and reading goes on a
  // level up.
  if (!open_.empty()) open_.pop_back();
  return matches || !options_.match_end_tags ? XmlEvent{Kind::end, name} : error("end tag does not match");
}

XmlEvent XmlReader::read_start_tag() {
  take(1);
  if (rest_.empty() || !starts_name(rest_.front())) return error("\"<\" begins no tag");
  std::string_view tag = take(find_tag_end(rest_));
  if (take(1).empty()) return error("tag is not closed");
  // The slash before ">" marks an empty element, which is not pushed because no end tag will
  // follow.
  const bool is_empty = tag.ends_with('/');
  if (is_empty) tag.remove_suffix(1);
  const std::string_view name = take_until(tag, kSpace);
  if (!is_empty) open_.push_back(name);
  return {is_empty ? Kind::empty : Kind::start, name, tag};
}

std::optional<std::string> resolve_xml_reference(std::string_view name) {
  for (const auto& [entity, text] : kEntities) {
    if (name == entity) return std::string(text);
  }
  if (!name.starts_with('#')) return std::nullopt;
  const bool is_hex = name.starts_with("#x");
  const std::string_view digits = name.substr(is_hex ? 2 : 1);
  uint32_t code = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), code, is_hex ? 16 : 10);
  const bool is_character = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  // The number must use up all digits, so "#12a" and a bare "#" are refused, as are zero,
  // surrogates and values that overflow or exceed 0x10FFFF.
  if (failure != std::errc{} || end != digits.data() + digits.size() || !is_character) return std::nullopt;
  std::string text;
  append_char(text, code);
  return text;
}

std::optional<std::string_view> find_attribute(std::string_view attributes, std::string_view name) {
  while (true) {
    attributes = trim_start(attributes, " \t\n\f\r/");
    if (attributes.empty() || attributes.starts_with('>')) return std::nullopt;
    const std::string_view key = take_until(attributes, " \t\n\f\r/=>");
    attributes = trim_start(attributes, kSpace);
    // An empty value, not an absent one, so an attribute without "=" is found with empty text.
    std::optional<std::string_view> value = attributes.substr(0, 0);
    if (attributes.starts_with('=')) {
      attributes = trim_start(attributes.substr(1), kSpace);
      value = take_attribute_value(attributes);
    }
    // An absent value here means an open quote, after which no attribute can be told apart, so the
    // search ends. Otherwise each round has consumed at least a key or a "=", so the loop comes to
    // an end.
    if (!value || key == name) return value;
  }
}

std::string escape_xml_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace orvanta
