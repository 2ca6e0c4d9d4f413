// OpenAlex's works beyond the keyword search: single works, and the lists from which citation graphs are built.
#pragma once

#include "commands/literature/sources/client.h"

namespace orvanta::literature {

/// A paper as a user or the agent names it.
struct SnowballSeedInput {
  std::string title;
  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
};
ORVANTA_RECORD(SnowballSeedInput, snake_case, title, doi, arxiv_id)

std::optional<paper::NerithPaper> parse_openalex_work(const Json& work, std::optional<std::string> relation = {});

/// "W2741809807" from a work's id or its address.
std::optional<std::string> openalex_work_id(std::string_view text);

// None of these fails: what cannot be had is null, or an empty list.

Json fetch_openalex_work(const LiteratureClient& client, std::string_view doi, const RequestOptions& options = {});
/// By DOI, then by arXiv id, then by title.
Json lookup_openalex_work(const LiteratureClient& client, const SnowballSeedInput& seed);
Json fetch_openalex_works(const LiteratureClient& client, const std::vector<std::string>& ids, size_t count);
/// `sort` is in OpenAlex's own syntax.
Json fetch_citing_works(const LiteratureClient& client, const std::vector<std::string>& ids, paper::YearRange years,
                        std::string_view sort, size_t count);

}  // namespace orvanta::literature
