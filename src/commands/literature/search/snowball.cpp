/*
 * Finds papers around a set of seeds by following citation links in OpenAlex and, for the graph,
 * recommendations from Semantic Scholar. Both entry points look up the seeds as works first,
 * because the branches that follow need the works' ids and lists. The branches then run at once,
 * each labelling its papers with their relation to the seeds, and the joined papers are merged,
 * rid of the seeds and filtered. build_snowball_graph weighs works by how many seeds list them,
 * while nerith_snowball takes a few from each seed in turn.
 */
#include "commands/literature/search/snowball.h"

#include <ranges>
#include <set>

#include "base/concurrently.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/semantic_scholar.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

using Seeds = std::vector<SnowballSeedInput>;
using WorkIds = std::vector<std::string>;
using WorkCounts = std::map<std::string, size_t>;

constexpr const char* kCitesSeed = "施引跟进";
constexpr const char* kCitedBySeed = "参考溯源";

/// Appends the work ids among `entries` that are new, until the list holds `capacity`.
void add_work_ids(WorkIds& ids, auto&& entries, size_t capacity = SIZE_MAX) {
  // The capacity bounds the whole list, not one call, so seeds handled earlier can use up the room
  // of later ones.
  for (const Json& entry : entries) {
    const auto id = openalex_work_id(entry.text());
    if (id && ids.size() < capacity && !is_one_of(*id, ids)) ids.push_back(*id);
  }
}

WorkIds ids_of_works(const std::vector<Json>& works) {
  WorkIds ids;
  // The spelled-out return type makes the lambda hand on a reference; without it each id would be
  // copied.
  add_work_ids(ids, works | std::views::transform([](const Json& work) -> const Json& { return work["id"]; }));
  return ids;
}

paper::Papers labelled(const Json& works, const std::string& relation) {
  return parse_records(works, [&](const Json& work) { return parse_openalex_work(work, relation); });
}

/// Runs the branches at once and joins their papers in the order given.
paper::Papers run_branches(std::initializer_list<std::function<paper::Papers()>> branches) {
  paper::Papers papers;
  for (paper::Papers& found : map_concurrently(branches, [](const auto& branch) { return branch(); })) {
    paper::append_papers(papers, std::move(found));
  }
  return papers;
}

void exclude_seed_papers(paper::Papers& papers, const Seeds& seeds) {
  std::set<std::string> title_keys, dois;
  for (const SnowballSeedInput& seed : seeds) {
    // An empty key is left out, or a seed without a title would remove every paper whose title
    // also gives an empty key.
    if (std::string key = paper::normalize_title_key(seed.title); !key.empty()) title_keys.insert(std::move(key));
    if (auto doi = paper::normalize_doi(seed.doi.value_or(""))) dois.insert(std::move(*doi));
  }
  std::erase_if(papers, [&](const paper::NerithPaper& paper) {
    // Either match is enough, so a seed is recognised by its title when the found paper has no
    // DOI.
    return title_keys.contains(paper::normalize_title_key(paper.title)) || (paper.doi && dois.contains(*paper.doi));
  });
}

struct Relations {
  bool citations;
  bool references;
  bool related;
};

// Only "both", also the default, brings in related works. "forward" gives citations alone and
// "backward" references alone; an unknown name gives these two without the related works.
Relations relations_for(const std::optional<std::string>& direction) {
  const std::string name = ascii_lower(trim(direction.value_or("both")));
  return {.citations = name != "references" && name != "backward",
          .references = name != "citations" && name != "forward",
          .related = name == "both"};
}

/// How often each work is among the first `per_seed` entries of the seeds' list `member`.
WorkCounts count_listed_works(const std::vector<Json>& seed_works, std::string_view member, size_t per_seed) {
  WorkCounts counts;
  for (const Json& work : seed_works) {
    for (const Json& entry : first_items(work[member], per_seed)) {
      if (const auto id = openalex_work_id(entry.text())) ++counts[*id];
    }
  }
  return counts;
}

// The map yields ids in order and the sort is stable, so ties are settled by id and the choice is
// repeatable. Counts of A 1, B 3 and C 1 with a limit of 2 give B, A.
WorkIds most_listed(const WorkCounts& counts, size_t limit) {
  WorkIds ids;
  for (const auto& [id, count] : counts) ids.push_back(id);
  std::ranges::stable_sort(ids, std::greater{}, [&](const std::string& id) { return counts.at(id); });
  keep_first(ids, limit);
  return ids;
}

// Finds the works that the seeds refer to most. A work in the lists of three seeds gets the label
// with ×3; one listed once gets the plain label.
paper::Papers fetch_cocited(const LiteratureClient& client, const std::vector<Json>& seed_works) {
  const WorkCounts counts = count_listed_works(seed_works, "referenced_works", 200);
  const WorkIds ids = most_listed(counts, 30);
  const Json works = fetch_openalex_works(client, ids, ids.size());

  // Orders by the number of seeds, then by citations, both descending. A multimap is needed
  // because papers may tie on both.
  std::multimap<std::pair<size_t, int32_t>, paper::NerithPaper, std::greater<>> by_weight;
  for (const Json& work : first_items(works, kMaxRecordsPerReply)) {
    const std::string id = openalex_work_id(work["id"].text()).value_or("");
    // The reply may hold a work under an id that was not asked for; it counts as listed once,
    // where counts.at would throw.
    const size_t count = is_one_of(id, ids) ? counts.at(id) : 1;
    auto paper = parse_openalex_work(work, count > 1 ? fmt::format("高频共被引(×{})", count) : kCitedBySeed);
    if (paper) by_weight.emplace(std::pair(count, paper->citation_count), std::move(*paper));
  }
  paper::Papers papers;
  std::ranges::move(std::views::values(by_weight), std::back_inserter(papers));
  return papers;
}

paper::Papers fetch_neighbours(const LiteratureClient& client, const std::vector<Json>& seed_works) {
  // Up to 16 neighbours of each seed are counted, but only 16 in total are fetched, those shared
  // by the most seeds first.
  const WorkIds ids = most_listed(count_listed_works(seed_works, "related_works", 16), 16);
  return labelled(fetch_openalex_works(client, ids, ids.size()), "概念近邻");
}

// A DOI is preferred to an arXiv id. The cut to five comes last, so seeds that have neither do not
// use up a place.
std::vector<std::string> semantic_scholar_ids(const Seeds& seeds) {
  std::vector<std::string> ids;
  for (const SnowballSeedInput& seed : seeds) {
    if (const auto doi = paper::normalize_doi(seed.doi.value_or(""))) {
      ids.push_back("DOI:" + *doi);
    } else if (const auto arxiv_id = paper::normalize_arxiv_id(seed.arxiv_id.value_or(""))) {
      ids.push_back("ARXIV:" + *arxiv_id);
    }
  }
  keep_first(ids, 5);
  return ids;
}

/// A failure leaves its text in `note`.
paper::Papers recommend(const LiteratureClient& client, const SnowballRequest& request, size_t limit,
                        std::optional<std::string>& note) try {
  const std::vector<std::string> positive_ids = semantic_scholar_ids(request.positive_seeds);
  // Recommendations need at least one positive example; without one nothing is asked, and no note
  // is left.
  if (positive_ids.empty()) return {};
  paper::Papers papers = fetch_recommendations(
      client, {positive_ids, semantic_scholar_ids(request.negative_seeds), limit, request.s2_api_key});
  // The limit was spent before this filter, so fewer papers than asked for may remain.
  paper::filter_papers_by_year_and_oa(papers, request.years);
  return papers;
} catch (const Cancelled&) {
  // Rethrown so that a cancelled search ends, instead of going on with a note about a failed
  // source.
  throw;
} catch (const Error& error) {
  note = error.what();
  return {};
}

size_t count_from(const paper::Papers& papers, std::string_view source) {
  return static_cast<size_t>(std::ranges::count(papers, source, &paper::NerithPaper::source));
}

}  // namespace

paper::FoundPapers build_snowball_graph(LiteratureState& state, const SnowballRequest& request) {
  const LiteratureClient client(state);
  // Out-of-range limits are moved to the nearest bound: 0 becomes 6 and 100 becomes 60.
  const size_t limit = std::clamp<size_t>(request.limit, 6, 60);
  const Relations wanted = relations_for(request.direction);
  // At most six seeds are looked up, though all of them are kept out of the result below.
  const std::vector<Json> works =
      map_concurrently(std::views::take(request.positive_seeds, 6),
                       [&](const SnowballSeedInput& seed) { return lookup_openalex_work(client, seed); });
  const WorkIds cited = wanted.citations ? ids_of_works(works) : WorkIds();

  // Written only by the recommendation branch and read after all branches have ended, so it needs
  // no lock.
  std::optional<std::string> note;
  paper::Papers papers = paper::merge_paper_results(run_branches({
      [&] { return wanted.references ? fetch_cocited(client, works) : paper::Papers(); },
      [&] { return wanted.related ? recommend(client, request, limit, note) : paper::Papers(); },
      [&] {
        constexpr std::string_view kMostCited = "cited_by_count:desc,publication_year:desc";
        return labelled(fetch_citing_works(client, cited, request.years, kMostCited, limit), kCitesSeed);
      },
      [&] { return wanted.related ? fetch_neighbours(client, works) : paper::Papers(); },
  }));
  // Seeds go before the cut to the limit, so they take no places from new papers. Negative seeds
  // are removed as well: they steer the recommendations but are not wanted as results.
  exclude_seed_papers(papers, request.positive_seeds);
  exclude_seed_papers(papers, request.negative_seeds);
  paper::filter_papers_by_year_and_oa(papers, request.years, request.only_oa_pdf);
  keep_first(papers, limit);

  // Counted on the final list, so the numbers say what each service contributed after merging and
  // filtering, not what it returned.
  std::vector<paper::SourceStat> stats{
      {"openalex_cocitation", count_from(papers, "openalex")},
      {std::string(kRecommendationSource), count_from(papers, kRecommendationSource), note}};
  return {std::move(papers), std::move(stats)};
}

paper::FoundPapers nerith_snowball(LiteratureState& state, std::vector<SnowballSeedInput> seeds,
                                   std::optional<int32_t> year_from, std::optional<int32_t> year_to,
                                   std::optional<size_t> limit) {
  if (seeds.empty()) return {};
  const LiteratureClient client(state);
  const paper::YearRange years{year_from, year_to};
  const size_t count = std::clamp<size_t>(limit.value_or(12), 4, 25);
  // The cut comes before the lookups, which run one after another here.
  keep_first(seeds, 5);

  std::vector<Json> works;
  WorkIds references, related;
  for (const SnowballSeedInput& seed : seeds) {
    // The reference lasts only until the next emplace_back, which may move the vector's elements;
    // it is used within this round only.
    const Json& work = works.emplace_back(lookup_openalex_work(client, seed));
    // Takes the last eight references of each seed, last one first, up to 16 in all: two seeds
    // with eight distinct ones each fill the list.
    add_work_ids(references, work["referenced_works"].items() | std::views::reverse | std::views::take(8), 16);
    add_work_ids(related, first_items(work["related_works"], 6), 12);
  }
  paper::Papers papers = run_branches({
      [&] {
        constexpr std::string_view kNewest = "publication_year:desc,cited_by_count:desc";
        return labelled(fetch_citing_works(client, ids_of_works(works), years, kNewest, count), kCitesSeed);
      },
      [&] {
        return labelled(fetch_openalex_works(client, references, std::min(count, references.size())), kCitedBySeed);
      },
      [&] { return labelled(fetch_openalex_works(client, related, std::min<size_t>(10, related.size())), "共引关联"); },
  });
  // Taken before merging and filtering, so it can exceed the number of papers returned.
  const paper::SourceStat stat{"citation_graph", papers.size()};
  papers = paper::merge_paper_results(std::move(papers));
  exclude_seed_papers(papers, seeds);
  paper::filter_papers_by_year_and_oa(papers, years);
  return {std::move(papers), {stat}};
}

}  // namespace orvanta::literature
