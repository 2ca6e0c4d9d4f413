#include "commands/paper/markup.h"

#include "base/text.h"

namespace orvanta::paper {
namespace {

using Entity = std::pair<std::string_view, std::string_view>;

constexpr Entity kCommonEntities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};

/// Elements that stand apart from their neighbours, so that dropping them must leave a space: "Abstract" in a title
/// element and the paragraph after it are two words, while "<scp>T</scp>reebase" is one.
constexpr std::string_view kBlockElements[] = {"p",         "title", "sec", "div", "br", "li",    "ul",
                                               "ol",        "h1",    "h2",  "h3",  "h4", "label", "list",
                                               "list-item", "table", "tr",  "td",  "th"};

constexpr std::string_view kHeadings[] = {"Abstract", "ABSTRACT", "Summary", "SUMMARY"};

/// "&#8211;" and "&#x2010;"; whatever is no character stays as written.
std::string decode_numeric_references(std::string_view text) {
  std::string decoded;
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t end = text.find(';', at);
    if (text.substr(at, 2) != "&#" || end == text.npos || end - at > 10) {
      decoded += text[at];
      continue;
    }
    const bool hex = at + 2 < end && (text[at + 2] == 'x' || text[at + 2] == 'X');
    const std::string_view digits = text.substr(at + (hex ? 3 : 2), end - at - (hex ? 3 : 2));
    uint32_t code = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() || code == 0 ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      decoded += text[at];
      continue;
    }
    decoded += from_chars(std::u32string(1, static_cast<char32_t>(code)));
    at = end;
  }
  return decoded;
}

std::string decode_common_entities_and(Entity last, std::string_view text) {
  std::string decoded(text);
  if (!contains(text, '&')) return decoded;
  for (const auto& [entity, character] : kCommonEntities) decoded = replace_all(decoded, entity, character);
  return decode_numeric_references(replace_all(decoded, last.first, last.second));
}

/// "<i>", "</jats:p>" or "<br/>", but not the "<y" of "x<y" nor the "< 0.05" of a comparison.
bool opens_tag(std::string_view text) {
  if (!text.starts_with('<')) return false;
  text.remove_prefix(text.starts_with("</") ? 2 : 1);
  if (text.starts_with('!') || text.starts_with('?')) return true;
  if (text.empty() || !is_ascii_alpha(text[0])) return false;
  const size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-");
  return end != text.npos && contains(" \t\r\n/>", text[end]) && text.find('>') < text.find('<', 1);
}

/// The element's name without namespace prefix, as in "<jats:p id=x>" or "</title>".
bool is_block_tag(std::string_view tag) {
  tag = trim_start(tag.substr(1), "/");
  tag = tag.substr(0, tag.find_first_of(" \t\r\n/>"));
  if (const size_t colon = tag.find(':'); colon != tag.npos) tag.remove_prefix(colon + 1);
  return is_one_of(ascii_lower(tag), kBlockElements);
}

}  // namespace

std::string html_fragment_to_text(std::string_view fragment) {
  std::string text;
  for (size_t at = 0; at < fragment.size(); ++at) {
    if (!opens_tag(fragment.substr(at))) {
      text += fragment[at];
      continue;
    }
    const size_t end = std::min(fragment.find('>', at), fragment.size() - 1);
    if (is_block_tag(fragment.substr(at, end - at))) text += ' ';
    at = end;
  }
  return collapse_whitespace(decode_html_entities(text));
}

std::string abstract_to_text(std::string_view fragment) {
  std::string text = html_fragment_to_text(fragment);
  for (const std::string_view heading : kHeadings) {
    const auto rest = strip_prefix(text, heading);
    if (!rest) continue;
    const std::string_view body = trim_start(trim_start(*rest), ":.-");
    size_t position = 0;
    // "Abstraction is ..." and "Summary statistics ..." begin with a word, not with a heading.
    if (body.empty() || !is_lowercase(next_char(body, position))) return std::string(trim_start(body));
  }
  return text;
}

std::string decode_html_entities(std::string_view text) { return decode_common_entities_and({"&apos;", "'"}, text); }

std::string decode_html_entities_nbsp(std::string_view text) {
  return decode_common_entities_and({"&nbsp;", " "}, text);
}

}  // namespace orvanta::paper
