// The nine literature services. Each search asks one service for one wording of a query and returns its papers in the
// service's order, or throws an `Error` that names the service. Each service has a file of its own.
#pragma once

#include "commands/literature/sources/client.h"

namespace orvanta::literature {

struct SourceQuery {
  std::string text;
  paper::YearRange years;
  size_t limit = 0;
  std::optional<std::string> s2_api_key;
};

/// For the services that cannot leave one end of a range of years open.
inline constexpr int32_t kEarliestYear = 1900;
inline constexpr int32_t kLatestYear = 2100;

paper::Papers search_openalex(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_semantic_scholar(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_arxiv(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_crossref(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_pubmed(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_europepmc(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_dblp(const LiteratureClient& client, const SourceQuery& query);
/// A query that is a DOI is looked up, whatever the years and the limit.
paper::Papers search_unpaywall(const LiteratureClient& client, const SourceQuery& query);
paper::Papers search_inspire(const LiteratureClient& client, const SourceQuery& query);

/// A look-up of one paper by its DOI, which can fail because the paper is unknown or because nobody answered.
struct DoiLookup {
  bool reached = false;
  std::optional<paper::NerithPaper> paper;
};
DoiLookup lookup_crossref_doi(const LiteratureClient& client, std::string_view doi);
DoiLookup lookup_openalex_doi(const LiteratureClient& client, std::string_view doi);

/// The look-ups of one paper by its normalised DOI. Each gives nothing on any failure.
std::optional<paper::NerithPaper> lookup_inspire_doi(const LiteratureClient& client, std::string_view doi,
                                                     Duration timeout);

/// Stops at the first syntax error, and returns the articles completed before it.
paper::Papers parse_pubmed_articles(std::string_view xml);

/// `path` begins with "/".
std::string europepmc_api_url(std::string_view path);

}  // namespace orvanta::literature
