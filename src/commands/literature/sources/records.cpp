/*
 * Turns the JSON values of a service's reply into the fields of a paper, giving nothing where a
 * value is absent or unusable. A source's parser fills a paper with these readers, takes its id
 * from record_id, and hands it to finish_paper, which cleans the texts and decides whether the
 * record counts. The id therefore has to cope with a title that still holds markup.
 */
#include "commands/literature/sources/records.h"

#include "commands/paper/classification.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"
#include "commands/paper/references.h"

namespace orvanta::literature {
namespace {

// A work type that is absent here becomes "article" in entry_type_of_work.
constexpr std::pair<std::string_view, std::string_view> kEntryTypes[] = {
    {"book", "book"},
    {"monograph", "book"},
    {"book-chapter", "incollection"},
    {"dissertation", "phdthesis"},
    {"proceedings-article", "inproceedings"},
};

}  // namespace

std::span<const Json> first_items(const Json& array, size_t count) {
  return std::span(array.items()).first(std::min(count, array.items().size()));
}

// The range is checked before the cast, so 3000000000 gives nothing instead of a wrapped number.
std::optional<int32_t> int32_of(const Json& value) {
  const auto number = value.as_int();
  if (!number || !std::in_range<int32_t>(*number)) return std::nullopt;
  return static_cast<int32_t>(*number);
}

std::optional<int32_t> year_of(const Json& value) {
  return value.is_string() ? parse_number<int32_t>(trim(value.text())) : int32_of(value);
}

std::optional<int32_t> leading_year(std::string_view date) {
  date = trim(date);
  return date.size() < 4 ? std::nullopt : parse_number<int32_t>(date.substr(0, 4));
}

// Equal ends collapse: "15" and "15" give "15". Without a first page the result is empty, even
// when the last one is known.
std::optional<std::string> page_range(const Json& first, const Json& last) {
  const auto from = text_of(first);
  const auto to = text_of(last);
  return from && to && from != to ? *from + "-" + *to : from;
}

std::vector<std::string> crossref_author_names(const Json& authors) {
  std::vector<std::string> names;
  for (const Json& author : authors.items()) {
    // A lone family name loses the joining space to the trim, and an author with neither part is
    // left out.
    if (auto name = non_blank(author["given"].text() + " " + author["family"].text())) names.push_back(*name);
  }
  return names;
}

std::optional<std::string> entry_type_of_work(const Json& type) {
  if (!type.is_string()) return std::nullopt;
  return std::string(look_up(kEntryTypes, type.text()).value_or("article"));
}

std::optional<std::string> url_or_doi_link(std::optional<std::string> url, const paper::NerithPaper& paper) {
  return url || !paper.doi ? url : paper::doi_link(*paper.doi);
}

std::string record_id(const paper::NerithPaper& paper, std::string_view prefix, std::optional<std::string> key) {
  if (paper.doi) return "doi:" + *paper.doi;
  // The title is converted here because finish_paper has not yet run when the parsers ask for an
  // id.
  return std::string(prefix) + (key ? *key : paper::normalize_title_key(paper::html_fragment_to_text(paper.title)));
}

std::optional<paper::NerithPaper> finish_paper(paper::NerithPaper paper) {
  paper.title = paper::html_fragment_to_text(paper.title);
  paper.venue = paper::html_fragment_to_text(paper.venue);
  for (std::string& author : paper.authors) author = paper::html_fragment_to_text(author);
  // Comes after the conversion, since a name made of nothing but markup only then turns out empty.
  std::erase(paper.authors, "");
  paper.abstract_text = paper::abstract_to_text(paper.abstract_text);
  if (paper.title.empty()) return std::nullopt;
  // Adds to a flag that the source may have set already, and never clears it.
  paper.is_retracted |= paper::has_retraction_marker(paper.title);
  if (!paper.publication_type) paper.publication_type = paper::classify_publication_type(paper);
  paper::fill_paper_references(paper);
  return paper;
}

}  // namespace orvanta::literature
