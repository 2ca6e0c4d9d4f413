/*
 * Runs an online search from request to ranked result. plan_search reduces the request to what the
 * sources need, gather races the sources, merges their papers and adds Zenodo files, and rank
 * applies the remaining filters and the order. The cached search stores what gather returns,
 * before ranking, so requests that differ only in author, venue, citations or order share one
 * entry. The streaming search takes the same path without the cache and passes a listener down to
 * the race.
 */
#include "commands/literature/search/search.h"

#include <deque>
#include <thread>

#include "base/concurrently.h"
#include "base/text.h"
#include "commands/literature/search/dispatcher.h"
#include "commands/literature/sources/zenodo.h"

namespace orvanta::literature {
namespace {

// Counted from the start of the race and shared by all sources, not given to each request anew.
constexpr std::chrono::seconds kSourceTimeout = 12s;
constexpr size_t kMaxVariants = 3;

/// All of a request that decides what the sources return.
struct SearchPlan {
  std::vector<std::string> variants;
  std::vector<std::string> sources;
  SourceQuery query;
  bool only_oa_pdf;
};

// The main query goes first even though the extras are collected before it: extras a, b, c and
// query q give q, a, b. A query that repeats an extra, ignoring ASCII case, adds nothing and
// leaves the extra in its place. Blank texts are skipped.
std::vector<std::string> build_query_variants(std::string_view query, const std::vector<std::string>& extras) {
  std::vector<std::string> variants;
  const auto is_new = [&](std::string_view text) {
    const auto same = [&](const std::string& taken) { return equals_ignore_ascii_case(taken, text); };
    return !text.empty() && std::ranges::none_of(variants, same);
  };
  for (const std::string& extra : extras) {
    if (variants.size() < kMaxVariants && is_new(trim(extra))) variants.push_back(trimmed(extra));
  }
  if (is_new(trim(query))) variants.insert(variants.begin(), trimmed(query));
  keep_first(variants, kMaxVariants);
  return variants;
}

SearchPlan plan_search(const OnlineSearchRequest& request) {
  SearchPlan plan{
      .variants = build_query_variants(request.query, request.queries),
      .sources = normalize_source_names(request.sources, request.discipline.value_or("")),
      .query = {.years = request.years,
                .limit = std::clamp<size_t>(request.limit, 1, 40),
                .s2_api_key = request.s2_api_key},
      .only_oa_pdf = request.only_oa_pdf,
  };
  // A blank main query is accepted as long as one of the other wordings has text.
  if (plan.variants.empty()) fail("检索关键词不能为空");
  return plan;
}

// Works on its own copy, so lower-casing and sorting do not reach the plan that is searched.
// Sources are sorted because their order does not change what is asked; the order of wordings
// counts, since later ones may get a smaller limit. Of the API key only its presence goes in,
// which keeps the secret out of the cache.
std::string cache_key(SearchPlan plan) {
  for (std::string& variant : plan.variants) variant = to_lower(variant);
  std::ranges::sort(plan.sources);
  const SourceQuery& query = plan.query;
  return Json::array({plan.variants, plan.sources, query.years.from, query.years.to, plan.only_oa_pdf, query.limit,
                      non_blank(query.s2_api_key).has_value()})
      .dump();
}

/// Asks every source on a thread of its own. Destroying it closes the connections of those that are still at work.
class SourceRace {
 public:
  SourceRace(LiteratureState& state, const SearchPlan& plan)
      : on_closing_(state.closing.get_token(), [this] { abandon_.request_stop(); }), pending_(plan.sources) {
    // The threads start only here, when all members exist. Each has its own copy of the client but
    // refers to the plan, which must therefore outlive the race.
    const LiteratureClient client(state, abandon_.get_token());
    for (const std::string& source : plan.sources) {
      threads_.emplace_back([this, client, &plan, &source] { hand_in(ask(client, plan, source)); });
    }
  }
  // The stop request must come first: the members are destroyed next, and a jthread waits there
  // for its function to end. Without the request, a slow source would hold up the caller beyond
  // the deadline.
  ~SourceRace() { abandon_.request_stop(); }

  /// One outcome for each source, in the order they finish; those that miss the deadline come last.
  std::optional<SourceOutcome> next() {
    if (pending_.empty()) return std::nullopt;
    std::unique_lock lock(mutex_);
    // Once set, this stays set. Otherwise a result handed in after the deadline could be returned
    // for a source already reported as late, and that source would appear twice.
    timed_out_ =
        timed_out_ || !arrival_.wait_until(lock, start_ + kSourceTimeout, [this] { return !finished_.empty(); });
    SourceOutcome outcome = timed_out_ ? late(pending_.front()) : std::move(finished_.front());
    if (!timed_out_) finished_.pop_front();
    // Only the thread that calls next() touches this list after construction; the workers share
    // just finished_, under the mutex.
    std::erase(pending_, outcome.source);
    return outcome;
  }

 private:
  // Runs on a worker thread, where an escaping exception would end the process; so errors become
  // text in the outcome.
  SourceOutcome ask(const LiteratureClient& client, const SearchPlan& plan, const std::string& source) const {
    SourceOutcome outcome{.source = source};
    try {
      outcome.papers = search_one_source(client, source, plan.variants, plan.query);
      paper::filter_papers_by_year_and_oa(outcome.papers, plan.query.years);
    } catch (const std::exception& error) {
      outcome.error = error.what();
    }
    // Measured from the start of the race, so it covers all wordings asked of the source.
    outcome.duration = elapsed_since(start_);
    return outcome;
  }

  SourceOutcome late(const std::string& source) const {
    return {source, {}, fmt::format("{} 检索超时 ({}s)", source, kSourceTimeout.count()), elapsed_since(start_)};
  }

  void hand_in(SourceOutcome outcome) {
    const std::lock_guard lock(mutex_);
    finished_.push_back(std::move(outcome));
    arrival_.notify_one();
  }

  const Clock::time_point start_ = Clock::now();
  std::stop_source abandon_;
  std::stop_callback<std::function<void()>> on_closing_;
  std::vector<std::string> pending_;
  bool timed_out_ = false;
  std::mutex mutex_;
  std::condition_variable arrival_;
  std::deque<SourceOutcome> finished_;
  std::vector<std::jthread> threads_;  // Last, so that they end before anything they use.
};

paper::FoundPapers ask_sources(LiteratureState& state, const SearchPlan& plan, const SourceListener& on_source) {
  paper::FoundPapers found;
  SourceRace race(state, plan);
  while (auto outcome = race.next()) {
    // The listener must hear of the outcome before its papers are moved out below. If it throws,
    // destroying the race stops the sources still at work.
    if (on_source) on_source(*outcome);
    // Counts what the source delivered before merging, so the counts can add up to more than the
    // final list.
    found.source_stats.push_back({outcome->source, outcome->papers.size(), outcome->error});
    paper::append_papers(found.papers, std::move(outcome->papers));
  }
  // Outcomes arrive in order of finishing, which varies between runs; sorting makes the result
  // stable.
  std::ranges::sort(found.source_stats, {}, &paper::SourceStat::source);
  return found;
}

// The tasks hold pointers into the list, so it must not grow or shrink until they end. Each works
// on a different paper and needs no lock.
void enrich_zenodo_candidates(const LiteratureClient& client, paper::Papers& papers) {
  std::vector<paper::NerithPaper*> deposits;
  for (paper::NerithPaper& paper : papers) {
    if (paper.doi && is_zenodo_doi(*paper.doi)) deposits.push_back(&paper);
  }
  map_concurrently(deposits, [&](paper::NerithPaper* paper) {
    return if_possible([&] { paper::add_pdf_candidates(*paper, lookup_zenodo_files(client, *paper->doi)); });
  });
}

paper::FoundPapers gather(LiteratureState& state, const SearchPlan& plan, const SourceListener& on_source = nullptr) {
  paper::FoundPapers found = ask_sources(state, plan, on_source);
  found.papers = paper::merge_paper_results(std::move(found.papers));
  enrich_zenodo_candidates(LiteratureClient(state), found.papers);
  // The wish for open PDFs is applied only here, after the Zenodo lookup, so that a paper can gain
  // its files before it is judged. The sources' own outcomes are filtered by year alone.
  paper::filter_papers_by_year_and_oa(found.papers, plan.query.years, plan.only_oa_pdf);
  return found;
}

// Names match by part and without regard to case, and one fitting author is enough. A blank author
// or venue filters nothing, nor does a missing minimum, since an empty optional is not greater
// than 0.
void apply_post_filters(paper::Papers& papers, const OnlineSearchRequest& request) {
  const std::string author = to_lower(trim(request.author.value_or("")));
  const std::string venue = to_lower(trim(request.venue.value_or("")));
  const auto is_wanted_author = [&](const std::string& name) { return contains(to_lower(name), author); };
  std::erase_if(papers, [&](const paper::NerithPaper& paper) {
    return (!author.empty() && std::ranges::none_of(paper.authors, is_wanted_author)) ||
           (!venue.empty() && !contains(to_lower(paper.venue), venue)) ||
           (request.min_citations > 0 && paper.citation_count < request.min_citations);
  });
}

OnlineSearchResult rank(paper::FoundPapers found, const SearchPlan& plan, const OnlineSearchRequest& request) {
  // Filtering comes before ranking, so the term weights are drawn from the remaining papers only;
  // a filter can thus change the scores of those it keeps.
  apply_post_filters(found.papers, request);
  OnlineSearchResult result{rank_papers(std::move(found.papers), plan.variants), std::move(found.source_stats)};
  sort_ranked_papers(result.papers, request.sort_by.value_or(""));
  return result;
}

}  // namespace

OnlineSearchResult search_papers_multi_source(LiteratureState& state, const OnlineSearchRequest& request) {
  const SearchPlan plan = plan_search(request);
  const std::string key = cache_key(plan);
  std::optional<paper::FoundPapers> found = state.search_cache.find(key);
  if (!found) {
    found = gather(state, plan);
    const auto answered = [](const paper::SourceStat& stat) { return !stat.error; };
    // One source that answered, even with no papers, is enough to store the result. When all
    // failed, nothing is stored and the next call asks again.
    if (std::ranges::any_of(found->source_stats, answered)) state.search_cache.store(key, *found);
  }
  return rank(std::move(*found), plan, request);
}

OnlineSearchResult search_papers_streaming(LiteratureState& state, const OnlineSearchRequest& request,
                                           const SourceListener& on_source) {
  const SearchPlan plan = plan_search(request);
  return rank(gather(state, plan, on_source), plan, request);
}

// Neither search calls this. Applied to a ranked list, it leaves the other scores as they were,
// worked out with the preprints still counted.
void drop_preprints(std::vector<RankedPaper>& ranked, bool exclude_preprints) {
  if (!exclude_preprints) return;
  std::erase_if(ranked, [](const RankedPaper& hit) { return hit.paper.publication_type == "preprint"; });
}

}  // namespace orvanta::literature
