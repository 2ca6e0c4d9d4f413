#include "commands/library/import/bibtex_parser.h"

#include "base/text.h"
#include "commands/library/import/bibtex_delimiters.h"
#include "commands/library/import/tex_text.h"
#include "commands/paper/references.h"

namespace orvanta::library {
namespace {

constexpr std::string_view kTypesWithoutPaper[] = {"string", "preamble", "comment", "xdata", "set"};

/// Defined by every BibTeX style, and by biblatex.
constexpr std::pair<std::string_view, std::string_view> kMonths[] = {
    {"jan", "January"},   {"feb", "February"}, {"mar", "March"},    {"apr", "April"},
    {"may", "May"},       {"jun", "June"},     {"jul", "July"},     {"aug", "August"},
    {"sep", "September"}, {"oct", "October"},  {"nov", "November"}, {"dec", "December"}};

/// What a child entry never takes from the entry it refers to.
constexpr std::string_view kNotInherited[] = {"crossref", "xdata", "ids", "entryset", "key", "label", "sortkey"};

/// The eprint archives that are arXiv; an eprint of JSTOR or PubMed is no arXiv id.
constexpr std::string_view kArxivArchives[] = {"", "arxiv"};

/// By lower-case name.
using Fields = std::map<std::string, std::string, std::less<>>;

struct WrittenField {
  std::string name;  ///< As written.
  std::string value;
};

struct Entry {
  std::string type;
  std::string key;
  std::vector<WrittenField> written;
  /// A macro or "#" made a value, so the source text alone does not say what the entry holds.
  bool expanded = false;
  std::string_view source;
  Fields fields;
};

/// Expands to at most a fixed multiple of the text, so that macros built from macros ("a # a" again and again) cannot
/// make a small text fill the memory; past that, a name stands for itself.
class Macros {
 public:
  explicit Macros(size_t text_size) : budget_(kExpansionFactor * text_size + kExpansionAllowance) {
    for (const auto& [name, month] : kMonths) values_.emplace(name, month);
  }

  void define(std::string_view name, std::string value) { values_[ascii_lower(name)] = std::move(value); }

  /// An undefined name stands for itself, so that nothing the user wrote is lost.
  std::string expand(std::string_view name) {
    const auto found = values_.find(ascii_lower(name));
    if (found == values_.end() || found->second.size() > budget_ - spent_) return std::string(name);
    spent_ += found->second.size();
    return found->second;
  }

 private:
  static constexpr size_t kExpansionFactor = 16;
  static constexpr size_t kExpansionAllowance = 64 << 10;

  std::map<std::string, std::string, std::less<>> values_;
  size_t budget_;
  size_t spent_ = 0;
};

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
  const std::string_view value = rest.substr(1, std::min(end, rest.size()) - 1);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return value;
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return is_ascii_digit(c); });
}

struct Value {
  std::string text;
  bool expanded = false;
};

/// One piece after another, joined by "#": quoted, braced, a number or a macro name.
Value take_value(std::string_view& rest, Macros& macros) {
  Value value;
  for (bool first = true;; first = false) {
    rest = trim_start(rest);
    if (!first) {
      if (!rest.starts_with('#')) break;
      rest = trim_start(rest.substr(1));
      value.expanded = true;
    }
    if (rest.starts_with('"') || rest.starts_with('{')) {
      value.text += take_delimited(rest, rest.front() == '"' ? '"' : '}');
      continue;
    }
    const auto word = take_while(rest, [](char32_t c) { return c != ',' && c != '#' && !is_whitespace(c); });
    if (word.empty()) break;
    value.expanded |= !is_digits(word);
    value.text += is_digits(word) ? std::string(word) : macros.expand(word);
  }
  return value;
}

/// Runs of white space become one space, but a macro's leading or trailing space stays: " Symposium" is joined on.
std::string squeeze_whitespace(std::string_view text) {
  std::string squeezed;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space)
      squeezed += c;
    else if (!squeezed.ends_with(' '))
      squeezed += ' ';
  }
  return squeezed;
}

/// "name = value" pairs, as in an entry after its key or in a macro definition.
std::vector<std::pair<WrittenField, bool>> read_fields(std::string_view rest, Macros& macros) {
  std::vector<std::pair<WrittenField, bool>> fields;
  while (!rest.empty()) {
    take_while(rest, [](char32_t c) { return c == ',' || is_whitespace(c); });
    const auto name = take_while(rest, [](char32_t c) { return is_alphanumeric(c) || contains("-_:.+", c); });
    rest = trim_start(rest);
    if (!rest.starts_with('=')) {
      take_until_comma(rest);
      continue;
    }
    rest = trim_start(rest.substr(1));
    if (rest.empty()) break;
    Value value = take_value(rest, macros);
    take_until_comma(rest);
    if (!name.empty()) fields.push_back({{std::string(name), squeeze_whitespace(value.text)}, value.expanded});
  }
  return fields;
}

std::optional<Entry> read_entry(std::string type, std::string_view body, std::string_view source, Macros& macros) {
  if (type == "string") {
    for (auto& [field, expanded] : read_fields(body, macros)) macros.define(field.name, std::move(field.value));
    return std::nullopt;
  }
  const auto key_and_fields = split_once(body, ",");
  if (!key_and_fields || type == "preamble" || type == "comment") return std::nullopt;
  Entry entry{.type = std::move(type), .key = trimmed(key_and_fields->first), .source = source};
  for (auto& [field, expanded] : read_fields(key_and_fields->second, macros)) {
    entry.expanded |= expanded;
    field.value = collapse_whitespace(field.value);
    entry.fields[ascii_lower(field.name)] = field.value;
    entry.written.push_back(std::move(field));
  }
  return entry;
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

std::vector<Entry> read_entries(std::string_view text) {
  std::vector<Entry> entries;
  Macros macros(text.size());
  BibtexDelimiters delimiters(text);
  for (size_t at = 0; at < text.size(); ++at) {
    // Old Mac files end their lines with a carriage return alone.
    if (text[at] == '%') at = std::min(text.find_first_of("\r\n", at), text.size() - 1);
    const auto head = text[at] == '@' ? read_head(text, at) : std::nullopt;
    const auto closing = head ? delimiters.closing(head->opening) : std::nullopt;
    if (!closing) continue;
    const std::string_view body = text.substr(head->opening + 1, *closing - head->opening - 1);
    if (auto entry = read_entry(ascii_lower(head->type), body, text.substr(at, *closing + 1 - at), macros)) {
      entries.push_back(std::move(*entry));
    }
    at = *closing;
  }
  return entries;
}

/// Where a field of the parent lands in the child: a book's or proceedings' title is the title of the child's book.
std::string inherited_name(const Entry& child, const Entry& parent, const std::string& name, bool by_crossref) {
  if (!by_crossref) return name;
  const bool in_periodical = child.type == "article" && parent.type == "periodical";
  const bool in_multivolume_work = parent.type.starts_with("mv");
  if (name == "title") return in_periodical ? "journaltitle" : in_multivolume_work ? "maintitle" : "booktitle";
  if (name == "subtitle")
    return in_periodical ? "journalsubtitle" : in_multivolume_work ? "mainsubtitle" : "booksubtitle";
  if (name == "titleaddon")
    return in_periodical ? "journaltitleaddon" : in_multivolume_work ? "maintitleaddon" : "booktitleaddon";
  return name;
}

/// Fills each entry's missing fields from the entries it names, as far down as biblatex goes; a cycle ends where it
/// closes.
class Inheritance {
 public:
  explicit Inheritance(std::vector<Entry>& entries) : entries_(entries) {
    for (size_t index = 0; index < entries.size(); ++index) by_key_.emplace(ascii_lower(entries[index].key), index);
    resolved_.assign(entries.size(), false);
    visiting_.assign(entries.size(), false);
  }

  void resolve_all() {
    for (size_t index = 0; index < entries_.size(); ++index) resolve(index, 0);
  }

 private:
  /// Deeper than any real bibliography nests, and shallow enough for the stack.
  static constexpr size_t kMaxDepth = 16;

  void resolve(size_t index, size_t depth) {
    if (resolved_[index] || visiting_[index] || depth > kMaxDepth) return;
    visiting_[index] = true;
    Entry& entry = entries_[index];
    const std::string shared = lookup(entry, "xdata");
    for (const std::string_view key : split_at_any(shared, ",")) inherit(entry, key, false, depth);
    inherit(entry, lookup(entry, "crossref"), true, depth);
    visiting_[index] = false;
    resolved_[index] = true;
  }

  static std::string lookup(const Entry& entry, std::string_view name) {
    const auto field = entry.fields.find(name);
    return field == entry.fields.end() ? "" : field->second;
  }

  void inherit(Entry& child, std::string_view key, bool by_crossref, size_t depth) {
    const auto parent_index = by_key_.find(ascii_lower(trim(key)));
    if (parent_index == by_key_.end() || &entries_[parent_index->second] == &child) return;
    resolve(parent_index->second, depth + 1);
    const Entry& parent = entries_[parent_index->second];
    for (const auto& [name, value] : parent.fields) {
      if (is_one_of(name, kNotInherited)) continue;
      child.fields.try_emplace(inherited_name(child, parent, name, by_crossref), value);
    }
  }

  std::vector<Entry>& entries_;
  std::map<std::string, size_t, std::less<>> by_key_;
  std::vector<bool> resolved_;
  std::vector<bool> visiting_;
};

/// The value of the first of these fields that the entry has, even when it is empty.
std::optional<std::string> first_of(const Fields& fields, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (const auto field = fields.find(name); field != fields.end()) return field->second;
  }
  return std::nullopt;
}

std::optional<std::string> display(const Fields& fields, std::initializer_list<std::string_view> names) {
  const auto value = first_of(fields, names);
  return value ? std::optional(tex_to_unicode(*value)) : std::nullopt;
}

/// A title with its subtitle and addition, as biblatex prints them.
std::optional<std::string> titled(const Fields& fields, std::string_view title_field, std::string_view prefix) {
  auto title = non_blank(display(fields, {title_field}));
  if (!title) return std::nullopt;
  if (auto subtitle = non_blank(display(fields, {fmt::format("{}subtitle", prefix)}))) {
    *title += (contains("?!.:", title->back()) ? " " : ": ") + *subtitle;
  }
  if (auto addition = non_blank(display(fields, {fmt::format("{}titleaddon", prefix)}))) {
    *title += (contains("?!.", title->back()) ? " " : ". ") + *addition;
  }
  return title;
}

/// Without a title of its own, an entry is known by the title of the whole work.
std::optional<std::string> full_title(const Fields& fields) {
  auto title = titled(fields, "title", "");
  return title ? title : titled(fields, "maintitle", "main");
}

/// The journal, else the work that holds the entry: the multi-volume work before the volume, as in CSL's container.
std::optional<std::string> venue(const Entry& entry) {
  const Fields& fields = entry.fields;
  if (entry.type == "periodical") return titled(fields, "title", "");
  if (const auto journal = first_of(fields, {"journal"})) return tex_to_unicode(*journal);
  if (auto journal = titled(fields, "journaltitle", "journal")) return journal;
  if (auto work = titled(fields, "maintitle", "main"); work && fields.contains("booktitle")) return work;
  if (auto book = titled(fields, "booktitle", "book")) return book;
  return display(fields, {"booktitle"});
}

/// From `year`, else from the biblatex date, whose year comes first ("2019-05-03", "1988/1992").
std::optional<int32_t> entry_year(const Fields& fields) {
  if (const auto year = display(fields, {"year"})) return parse_bibtex_year(*year);
  const std::string written = tex_to_unicode(first_of(fields, {"date"}).value_or(""));
  std::string_view date = trim(written);
  return parse_number<int32_t>(take_while(date, [](char32_t c) { return is_ascii_digit(c); }));
}

std::optional<std::string> arxiv_id(const Fields& fields) {
  const std::string archive = ascii_lower(trim(first_of(fields, {"eprinttype", "archiveprefix"}).value_or("")));
  if (!is_one_of(archive, kArxivArchives)) return std::nullopt;
  return first_of(fields, {"eprint"});
}

/// Page ranges keep the plain hyphen that the other imports write.
std::optional<std::string> pages(const Fields& fields) {
  const auto value = first_of(fields, {"pages"});
  return value ? non_blank(tex_to_unicode(replace_all(replace_all(*value, "---", "-"), "--", "-"))) : std::nullopt;
}

/// A DOI or address as written, without the backslashes that protect "_", "%", "&" and "#" from TeX.
std::optional<std::string> identifier(const Fields& fields, std::string_view name) {
  auto value = first_of(fields, {name});
  if (!value || !contains(*value, '\\')) return value;
  for (const std::string_view escaped : {"\\_", "\\%", "\\&", "\\#"}) {
    *value = replace_all(*value, escaped, escaped.substr(1));
  }
  return value;
}

std::string written_out(const Entry& entry) {
  std::string text = fmt::format("@{}{{{},\n", entry.type, entry.key);
  for (const WrittenField& field : entry.written) text += fmt::format("  {} = {{{}}},\n", field.name, field.value);
  return text + "}";
}

/// An organisation's name is cited whole in GB/T 7714, not as family name and initials.
std::optional<std::string> reference_with_organisations(const LibraryPaperInput& input,
                                                        const std::vector<BibtexName>& names) {
  TextList organisations;
  for (const BibtexName& name : names) {
    if (name.is_whole) organisations.push_back(name.text);
  }
  if (organisations.empty()) return std::nullopt;
  return paper::build_gbt7714_reference({.title = input.title,
                                         .authors = input.authors,
                                         .year = input.year,
                                         .venue = input.venue.value_or(""),
                                         .doi = input.doi,
                                         .arxiv_id = input.arxiv_id,
                                         .url = input.source_url,
                                         .entry_type = input.entry_type,
                                         .volume = input.volume,
                                         .issue = input.issue,
                                         .pages = input.pages,
                                         .publisher = input.publisher},
                                        organisations);
}

std::optional<LibraryPaperInput> paper_of(const Entry& entry) {
  const Fields& fields = entry.fields;
  if (is_one_of(entry.type, kTypesWithoutPaper)) return std::nullopt;
  auto title = full_title(fields);
  if (!title) return std::nullopt;
  const std::vector<BibtexName> names = split_bibtex_names(first_of(fields, {"author"}).value_or(""));
  LibraryPaperInput input{
      .title = std::move(*title),
      .year = entry_year(fields),
      .venue = venue(entry),
      .doi = identifier(fields, "doi"),
      .arxiv_id = arxiv_id(fields),
      .abstract_text = display(fields, {"abstract"}),
      .citation_count = 0,
      .source_url = identifier(fields, "url"),
      .bibtex = entry.expanded ? written_out(entry) : std::string(entry.source),
      .tags = TextList{"BibTeX导入"},
      .entry_type = entry.type,
      .volume = non_blank(display(fields, {"volume"})),
      .issue = non_blank(display(fields, {"issue", "number"})),
      .pages = pages(fields),
      .publisher = non_blank(display(fields, {"publisher", "organization"})),
  };
  for (const BibtexName& name : names) input.authors.push_back(name.text);
  if (input.source_url) input.source_url = replace_all(replace_all(*input.source_url, "{", ""), "}", "");
  input.gbt7714 = reference_with_organisations(input, names);
  return input;
}

}  // namespace

std::optional<int32_t> parse_bibtex_year(std::string_view value) { return parse_number<int32_t>(trim(value)); }

std::vector<LibraryPaperInput> parse_bibtex_entries(std::string_view text) {
  std::vector<Entry> entries = read_entries(text);
  Inheritance(entries).resolve_all();
  std::vector<LibraryPaperInput> papers;
  for (const Entry& entry : entries) {
    if (auto paper = paper_of(entry)) papers.push_back(std::move(*paper));
  }
  return papers;
}

}  // namespace orvanta::library
