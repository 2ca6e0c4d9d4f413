// The online search: asks the chosen sources at once, merges what they return, then filters and ranks it. A source that
// fails or is late never fails the search; its statistic says what happened.
#pragma once

#include <functional>

#include "commands/literature/search/ranking.h"
#include "commands/literature/state.h"

namespace orvanta::literature {

struct OnlineSearchRequest {
  /// Asked of each source, within 1 to 40. The result is not cut to it.
  size_t limit = 15;
  std::string query;
  /// Other wordings; three are used in all.
  std::vector<std::string> queries;
  std::vector<std::string> sources;
  /// Chooses the sources when none of those named is known.
  std::optional<std::string> discipline;
  std::optional<std::string> s2_api_key;
  std::optional<std::string> author;
  std::optional<std::string> venue;
  std::optional<std::string> sort_by;
  paper::YearRange years;
  std::optional<int32_t> min_citations;
  bool only_oa_pdf = false;
};

struct OnlineSearchResult {
  std::vector<RankedPaper> papers;
  /// Ordered by source key.
  std::vector<paper::SourceStat> source_stats;
};

/// Served from the cache when the same sources were asked the same within three minutes. Fails only without a query.
OnlineSearchResult search_papers_multi_source(LiteratureState& state, const OnlineSearchRequest& request);

struct SourceOutcome {
  std::string source;
  /// Those within the years.
  paper::Papers papers;
  std::optional<std::string> error;
  Duration duration{};
};
using SourceListener = std::function<void(const SourceOutcome&)>;

/// The same search without the cache. `on_source` hears of each source as it finishes, on the calling thread.
OnlineSearchResult search_papers_streaming(LiteratureState& state, const OnlineSearchRequest& request,
                                           const SourceListener& on_source);

void drop_preprints(std::vector<RankedPaper>& ranked, bool exclude_preprints);

}  // namespace orvanta::literature
