#include "commands/paper/markup.h"

#include "base/text.h"

namespace orvanta::paper {
namespace {

using Entity = std::pair<std::string_view, std::string_view>;

constexpr Entity kCommonEntities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};

std::string decode_common_entities_and(Entity last, std::string_view text) {
  std::string decoded(text);
  if (!contains(text, '&')) return decoded;
  for (const auto& [entity, character] : kCommonEntities) decoded = replace_all(decoded, entity, character);
  return replace_all(decoded, last.first, last.second);
}

bool opens_tag(std::string_view text) {
  return text.size() > 1 && text[0] == '<' && (is_ascii_alpha(text[1]) || contains("/!?", text[1]));
}

}  // namespace

std::string html_fragment_to_text(std::string_view fragment) {
  std::string text;
  bool in_tag = false;
  for (size_t at = 0; at < fragment.size(); ++at) {
    if (in_tag) {
      in_tag = fragment[at] != '>';
    } else if (opens_tag(fragment.substr(at))) {
      in_tag = true;
    } else {
      text += fragment[at];
    }
  }
  return collapse_whitespace(decode_html_entities(text));
}

std::string decode_html_entities(std::string_view text) { return decode_common_entities_and({"&apos;", "'"}, text); }

std::string decode_html_entities_nbsp(std::string_view text) {
  return decode_common_entities_and({"&nbsp;", " "}, text);
}

}  // namespace orvanta::paper
