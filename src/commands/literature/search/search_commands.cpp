/*
 * Turns the front end's loose arguments into an OnlineSearchRequest and strips the ranking details
 * from the answer. Both commands build the request through request_of and return through
 * without_scores; one uses the cached search, the other the streaming search with a listener that
 * emits an event per source.
 */
#include "commands/literature/search/search_commands.h"

#include "base/crypto.h"
#include "base/text.h"
#include "commands/literature/search/search.h"

namespace orvanta::literature {
namespace {

constexpr size_t kDefaultStreamLimit = 12;

// Carries one source's papers before they are merged with the others. The same paper can therefore
// come in several events, and the final answer may lack some that were announced.
struct SearchSourceEvent {
  std::string request_id;
  std::string source;
  paper::Papers papers;
  bool ok;
  std::optional<std::string> error;
  size_t count;
  int64_t duration_ms;
};
ORVANTA_RECORD(SearchSourceEvent, snake_case, request_id, source, papers, ok, (error, omit_empty), count, duration_ms)

OnlineSearchRequest request_of(std::string query, OptionalTexts queries, OptionalTexts sources, paper::YearRange years,
                               std::optional<bool> only_oa_pdf) {
  OnlineSearchRequest request{.query = std::move(query), .years = years, .only_oa_pdf = only_oa_pdf.value_or(false)};
  if (queries) request.queries = std::move(*queries);
  if (sources) request.sources = std::move(*sources);
  return request;
}

// Scores and reasons are dropped, but the papers keep their ranked order, which is all the caller
// sees of the ranking.
paper::FoundPapers without_scores(OnlineSearchResult result) {
  paper::FoundPapers found{.source_stats = std::move(result.source_stats)};
  for (RankedPaper& hit : result.papers) found.papers.push_back(std::move(hit.paper));
  return found;
}

}  // namespace

paper::FoundPapers nerith_search(LiteratureState& state, std::string query, OptionalTexts queries,
                                 OptionalTexts sources, std::optional<int32_t> year_from,
                                 std::optional<int32_t> year_to, std::optional<bool> only_oa_pdf,
                                 std::optional<size_t> limit) {
  auto request =
      request_of(std::move(query), std::move(queries), std::move(sources), {year_from, year_to}, only_oa_pdf);
  // Without a limit the request keeps its own default of 15, unlike the streaming command with 12.
  if (limit) request.limit = *limit;
  return without_scores(search_papers_multi_source(state, request));
}

paper::FoundPapers nerith_search_stream(App& app, const std::optional<std::string>& request_id, std::string query,
                                        OptionalTexts queries, OptionalTexts sources, std::optional<int32_t> year_from,
                                        std::optional<int32_t> year_to, std::optional<bool> only_oa_pdf,
                                        std::optional<std::string> discipline, std::optional<size_t> limit) {
  auto request =
      request_of(std::move(query), std::move(queries), std::move(sources), {year_from, year_to}, only_oa_pdf);
  request.discipline = std::move(discipline);
  request.limit = limit.value_or(kDefaultStreamLimit);
  // All events of one search share this id. The answer does not carry it, so a caller who wants to
  // tell searches apart should pass an id; a blank one is replaced by a random UUID.
  const std::string id = non_blank(request_id).value_or(uuid_v4());
  // Captures by reference, which holds because the listener is called on this thread, before the
  // search returns. A source that found nothing but did not fail is announced as ok with a count
  // of 0.
  const auto announce = [&](const SourceOutcome& outcome) {
    app.emit("nerith-search-source", SearchSourceEvent{id, outcome.source, outcome.papers, !outcome.error,
                                                       outcome.error, outcome.papers.size(), outcome.duration.count()});
  };
  return without_scores(search_papers_streaming(app.state<LiteratureState>(), request, announce));
}

}  // namespace orvanta::literature
