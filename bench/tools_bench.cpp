/*
 * Fills a library with generated papers, gives some of them an indexed page, and times the tool's
 * search against a full listing plus a chunk search. The texts depend only on a paper's number, so
 * each run searches the same words. All ids go both into the project and into the chunk search, so
 * both sides are asked about the same papers.
 */
#include "support/report.h"
#include "support/tool_client.h"

namespace orvanta::bench {
namespace {

constexpr int kPapers = 10'000;
constexpr int kIndexedPapers = 500;

std::string prose(int seed, int words) {
  constexpr std::string_view kWords[] = {"sparse", "graph", "attention", "protein", "kernel", "lattice", "survey"};
  std::string text;
  // Seed 3 begins "protein0 kernel3 lattice6 ": the word is at (3 + i) % 7 and its number is (3 *
  // i) % 50.
  for (int i = 0; i < words; ++i) text += fmt::format("{}{} ", kWords[(seed + i) % std::size(kWords)], (seed * i) % 50);
  return text;
}

/// Returns the ids of the papers, which all belong to the project "p".
Json fill_library(test::TestApp& app) {
  std::string bibtex;
  for (int i = 0; i < kPapers; ++i) {
    // Doubled braces come out as BibTeX's single ones, so paper 7 gets the key k7 and the DOI
    // 10.1234/7.
    bibtex += fmt::format(
        "@article{{k{0}, title={{{1}}}, author={{Ada Lovelace}}, year=2020, doi={{10.1234/{0}}}, abstract={{{2}}}}}\n",
        i, prose(i, 8), prose(i, 150));
  }
  app.call("library_import_bibtex", {{"bibText", bibtex}});
  const Json papers = app.call("library_list_papers");
  Json ids;
  for (const Json& paper : papers.items()) ids.push_back(paper["id"]);
  // `ids` follows the order of the listing, so the page made from seed i need not go to the paper
  // with key k{i}.
  for (int i = 0; i < kIndexedPapers; ++i) {
    const Json page = Json::object({{"page_num", 1}, {"text", prose(i, 2000)}});
    app.call("library_index_paper_pages", {{"paperId", ids[i]}, {"pages", Json::array({page})}});
  }
  app.call("library_create_research_project",
           {{"input", Json::object({{"projectId", "p"}, {"name", "P"}, {"assignedPaperIds", ids}})}});
  return ids;
}

}  // namespace

void run_benchmarks() {
  test::TestApp app;
  const Json ids = fill_library(app);
  const test::ToolClient tools(app);
  const char* query = "sparse7 graph21 attention";
  report({.name = "nerith_search_local_library, 10,000 papers",
          .ours = median_millis(7,
                                [&] {
                                  tools.call("nerith_search_local_library", {{"query", query}, {"project_id", "p"}});
                                }),
          .comparison = "listing plus chunk search",
          .theirs = command_millis(app, "library_list_papers", {}) +
                    command_millis(app, "library_search_chunks", {{"query", query}, {"paperIds", ids}, {"topK", 8}}),
          .target = 2});
}

}  // namespace orvanta::bench
