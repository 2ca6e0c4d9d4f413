// Reading the services' records, in which any member may be missing or of the wrong type without that being an error.
#pragma once

#include <span>

#include "base/text.h"
#include "commands/paper/results.h"

namespace orvanta::literature {

/// No request asks for nearly as many, so a reply that holds more is not allowed to hold up the merge.
inline constexpr size_t kMaxRecordsPerReply = 200;

/// The first `count` items of an array.
std::span<const Json> first_items(const Json& array, size_t count);

/// The trimmed string; nothing when it is blank or no string.
inline std::optional<std::string> text_of(const Json& value) { return non_blank(value.text()); }
std::optional<int32_t> int32_of(const Json& value);
/// A year given as a number or as text.
std::optional<int32_t> year_of(const Json& value);
/// The year that a date such as "2019-05-03" or "2019 Dec" begins with.
std::optional<int32_t> leading_year(std::string_view date);
/// "15-27", or the first page alone.
std::optional<std::string> page_range(const Json& first, const Json& last);
/// The names of authors that have `given` and `family` members.
std::vector<std::string> crossref_author_names(const Json& authors);
/// The BibTeX type for one of the work types that Crossref, OpenAlex and Unpaywall share.
std::optional<std::string> entry_type_of_work(const Json& type);

/// `url` when there is one, else the resolver's address of the paper's DOI.
std::optional<std::string> url_or_doi_link(std::optional<std::string> url, const paper::NerithPaper& paper);
/// "doi:" with the paper's DOI; without one, `prefix` with the source's own key or else the title key.
std::string record_id(const paper::NerithPaper& paper, std::string_view prefix, std::optional<std::string> key = {});

/// The last step of every parser: makes plain text of the title, venue, authors and abstract, adds what the title says
/// about retraction, the publication type unless the source gave one, and the references. A record without a title is
/// no paper.
std::optional<paper::NerithPaper> finish_paper(paper::NerithPaper paper);

template <class Parse>
paper::Papers parse_records(const Json& records, const Parse& parse) {
  paper::Papers papers;
  for (const Json& record : first_items(records, kMaxRecordsPerReply)) {
    if (std::optional<paper::NerithPaper> paper = parse(record)) papers.push_back(std::move(*paper));
  }
  return papers;
}

}  // namespace orvanta::literature
