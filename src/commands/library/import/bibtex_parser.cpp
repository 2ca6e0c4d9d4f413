#include "commands/library/import/bibtex_parser.h"

#include "base/text.h"
#include "commands/library/import/bibtex_delimiters.h"

namespace orvanta::library {
namespace {

constexpr std::string_view kTypesWithoutPaper[] = {"string", "preamble", "comment"};

/// By lower-case name.
using Fields = std::map<std::string, std::string, std::less<>>;

/// Removes and returns the characters at the front of `rest` for which `belongs` holds.
template <class Predicate>
std::string_view take_while(std::string_view& rest, Predicate belongs) {
  size_t length = 0;
  for (size_t next = 0; next < rest.size() && belongs(next_char(rest, next));) length = next;
  const std::string_view taken = rest.substr(0, length);
  rest.remove_prefix(length);
  return taken;
}

std::string_view take_until_comma(std::string_view& rest) {
  return take_while(rest, [](char32_t c) { return c != ','; });
}

/// `rest` begins with the opening brace or quote. A value that never closes takes all of it.
std::string_view take_delimited(std::string_view& rest, char closing) {
  size_t end = 1;
  for (size_t depth = 0; end < rest.size() && (depth > 0 || rest[end] != closing); ++end) {
    if (rest[end] == '{') ++depth;
    if (rest[end] == '}' && depth > 0) --depth;
    if (rest[end] == '\\') ++end;
  }
  const std::string_view value = rest.substr(1, end - 1);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return value;
}

std::string_view take_value(std::string_view& rest) {
  if (rest.starts_with('"')) return take_delimited(rest, '"');
  if (rest.starts_with('{')) return take_delimited(rest, '}');
  return take_until_comma(rest);
}

Fields parse_bibtex_fields(std::string_view rest) {
  Fields fields;
  while (!rest.empty()) {
    take_while(rest, [](char32_t c) { return c == ',' || is_whitespace(c); });
    const auto name = take_while(rest, [](char32_t c) { return is_alphanumeric(c) || c == '-' || c == '_'; });
    rest = trim_start(rest);
    if (!rest.starts_with('=')) {
      take_until_comma(rest);
      continue;
    }
    rest = trim_start(rest.substr(1));
    if (!rest.empty()) fields[ascii_lower(name)] = collapse_whitespace(take_value(rest));
  }
  return fields;
}

/// The value of the first of these fields that the entry has, even when it is empty.
std::optional<std::string> first_of(const Fields& fields, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (const auto field = fields.find(name); field != fields.end()) return field->second;
  }
  return std::nullopt;
}

std::optional<LibraryPaperInput> read_entry(std::string type, std::string_view body, std::string_view source) {
  const auto key_and_fields = split_once(body, ",");
  if (!key_and_fields || is_one_of(type, kTypesWithoutPaper)) return std::nullopt;
  const Fields fields = parse_bibtex_fields(key_and_fields->second);
  const auto title = non_blank(first_of(fields, {"title"}));
  if (!title) return std::nullopt;
  return LibraryPaperInput{
      .title = *title,
      .authors = split_trimmed(first_of(fields, {"author"}).value_or(""), " and "),
      .year = parse_number<int32_t>(first_of(fields, {"year"}).value_or("")),
      .venue = first_of(fields, {"journal", "booktitle"}),
      .doi = first_of(fields, {"doi"}),
      .arxiv_id = first_of(fields, {"eprint"}),
      .abstract_text = first_of(fields, {"abstract"}),
      .citation_count = 0,
      .source_url = first_of(fields, {"url"}),
      .bibtex = std::string(source),
      .tags = TextList{"BibTeX导入"},
      .entry_type = std::move(type),
      .volume = non_blank(first_of(fields, {"volume"})),
      .issue = non_blank(first_of(fields, {"issue", "number"})),
      .pages = non_blank(first_of(fields, {"pages"})),
      .publisher = non_blank(first_of(fields, {"publisher", "organization"})),
  };
}

struct EntryHead {
  std::string_view type;
  size_t opening;
};

/// Reads "@type{" or "@type (" at `at`.
std::optional<EntryHead> read_head(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && (is_ascii_alnum(text[end]) || text[end] == '_' || text[end] == '-')) ++end;
  const std::string_view type = text.substr(at + 1, end - at - 1);
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  if (type.empty() || end == text.size() || (text[end] != '{' && text[end] != '(')) return std::nullopt;
  return EntryHead{type, end};
}

}  // namespace

std::vector<LibraryPaperInput> parse_bibtex_entries(std::string_view text) {
  std::vector<LibraryPaperInput> entries;
  BibtexDelimiters delimiters(text);
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%') at = std::min(text.find('\n', at), text.size() - 1);
    const auto head = text[at] == '@' ? read_head(text, at) : std::nullopt;
    const auto closing = head ? delimiters.closing(head->opening) : std::nullopt;
    if (!closing) continue;
    const std::string_view body = text.substr(head->opening + 1, *closing - head->opening - 1);
    if (auto entry = read_entry(ascii_lower(head->type), body, text.substr(at, *closing + 1 - at))) {
      entries.push_back(std::move(*entry));
    }
    at = *closing;
  }
  return entries;
}

}  // namespace orvanta::library
