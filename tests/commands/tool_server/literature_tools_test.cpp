/*
 * Drives the literature tools through tool calls, with app commands preparing the library and
 * canned replies standing in for online hosts. Papers are added first because a project is created
 * from their ids, and a local search then sees that project alone. Online cases serve fixed works
 * or HTML, call a tool and inspect both its reply and the requests that went out. The user's
 * search filters live in state outside the call, so several tests set that state first and check
 * how it narrows what the agent asked for.
 */
#include "commands/tool_server/tool_test.h"
#include "commands/tool_server/tools/evidence.h"
#include "commands/workspace/active.h"
#include "support/stand_in_gateway.h"

namespace orvanta::literature {
namespace {

// Every helper works on the single project "p", so make_project has to run before search_library.
class LiteratureTools : public ToolTest {
 protected:
  /// Returns the paper's id.
  std::string add_paper(Args fields, const Texts& pages = {}, Json embeddings = {}) {
    fields.emplace_back("authors", Json::array());
    const std::string id = app.call("library_upsert_paper", {{"paper", Json::object(fields)}})["id"].text();
    Json numbered = Json::array();
    for (const std::string& text : pages) {
      // The size is read before the push, so the first text becomes page 1 and the second page 2.
      numbered.push_back(Json::object({{"page_num", numbered.items().size() + 1}, {"text", text}}));
    }
    // A paper without pages is not indexed at all, so a search can reach it only through its title
    // or abstract.
    if (!pages.empty())
      app.call("library_index_paper_pages", {{"paperId", id}, {"pages", numbered}, {"embeddings", embeddings}});
    return id;
  }

  void make_project(const Texts& paper_ids) {
    app.call("library_create_research_project",
             {{"input", Json::object({{"projectId", "p"}, {"name", "P"}, {"assignedPaperIds", paper_ids}})}});
  }

  Json search_library(const char* query, Args more = {}) {
    more.insert(more.end(), {{"query", query}, {"project_id", "p"}});
    return tools.call("nerith_search_local_library", more);
  }
};

TEST_F(LiteratureTools, LocalSearchRanksOnlyTheProjectsPapers) {
  const std::string passage = "We prune the sparse graph until only the strongest edges remain.";
  // Matches in both title and page but stays out of project "p", so it would show up if the search
  // ignored the project.
  add_paper({{"title", "Sparse graph of another project"}}, {passage});
  // Braced initialisers run left to right, which fixes ids[0] to ids[4] in the order written here.
  const Texts ids{add_paper({{"title", "In the abstract"}, {"abstract_text", "sparse"}, {"year", 2020}}),
                  add_paper({{"title", "Later, in the abstract"}, {"abstract_text", "graph"}, {"year", 2024}}),
                  add_paper({{"title", "Only in its pages"}}, {"A first page about nothing in particular.", passage}),
                  add_paper({{"title", "A Sparse Graph"}}), add_paper({{"title", "深度学习综述"}})};
  make_project(ids);

  const Json found = search_library("sparse graph");
  // The title match comes first, then the page match, then the two abstracts with 2024 ahead of
  // 2020. The Chinese title matches neither word and drops out, though it still counts among the 5
  // papers.
  EXPECT_THAT(column(found["matched_papers"], "id"), ElementsAre(ids[3], ids[2], ids[1], ids[0]));
  expect_members(found, R"({"total_library_papers": 5, "retrieval_mode": "fts5_bm25"})"_json);
  EXPECT_THAT(column(found["excerpts"], "paper_id"), ElementsAre(ids[2]));
  // The link is rebuilt from its parts. The page is "2" because the passage is the second text
  // given to ids[2].
  EXPECT_EQ(found["excerpts"][0]["evidence_link"], tool_server::evidence_id({"pdf", ids[2], "2", passage}));
  // The query and the title share only 学习, so a match on part of an unspaced Chinese phrase is
  // enough.
  EXPECT_THAT(column(search_library("机器学习", {{"paper_ids", Texts{ids[0], ids[4]}}})["matched_papers"], "id"),
              ElementsAre(ids[4]));
  // An empty paper_ids list means no papers, not "no filter", so the total falls to 0 as well.
  EXPECT_EQ(search_library("sparse", {{"paper_ids", Json::array()}}),
            R"({"query": "sparse", "excerpts": [], "matched_papers": [], "total_library_papers": 0})"_json);
}

TEST_F(LiteratureTools, AHangingEmbeddingGatewayLeavesAKeywordSearch) {
  test::StandInGateway gateway;
  make_project(
      {add_paper({{"title", "T"}}, {"Sparse graphs are studied on this page of the paper."}, "[[1, 0]]"_json)});
  // Proves that the vector search works here, so the later keyword mode can only come from the
  // hanging gateway.
  EXPECT_EQ(search_library("sparse")["retrieval_mode"], "hybrid_fts5_vector");

  gateway.script({{.path = "/embeddings", .fault = test::Fault::hang}});
  const Json found = search_library("sparse");
  EXPECT_EQ(found["retrieval_mode"], "fts5_bm25");
  EXPECT_EQ(found["excerpts"].items().size(), 1);
  // The abandoned request is let go in the background, hence the polling instead of a single
  // check.
  EXPECT_TRUE(test::eventually([&] { return gateway.held_replies() == 0; }));
}

TEST_F(LiteratureTools, FullTextComesFromTheProjectsPdfWithinItsBudget) {
  Texts pages;
  // Each page holds 410 characters, so eight pages exceed the 2000 that the reply is cut to.
  for (int page = 1; page <= 8; ++page) pages.push_back(fmt::format("Method {}: {}", page, std::string(400, 'x')));
  make_project({add_paper({{"title", "Local Paper"}, {"doi", "10.1234/local"}}, pages)});

  // The DOI differs from the stored one in its resolver prefix and letter case and must still
  // match. A max_chars of 1 is raised to 2000.
  const Json local = tools.call("nerith_fetch_paper_fulltext",
                                {{"project_id", "p"}, {"doi", "https://doi.org/10.1234/LOCAL"}, {"max_chars", 1}});
  expect_members(local, R"({"source": "local_library_pdf_chunks", "char_count": 2000})"_json);
  EXPECT_THAT(local["text"].text(), StartsWith("[p.1] Method 1"));
  EXPECT_THAT(internet.requests(), IsEmpty());

  // The title fits the local paper but the DOI does not, and the title alone must not win.
  EXPECT_THAT(tools.error("nerith_fetch_paper_fulltext",
                          {{"project_id", "p"}, {"doi", "10.1234/other"}, {"title", "Local Paper"}}),
              StartsWith("无法获取该论文的开放全文"));
}

TEST_F(LiteratureTools, OnlineFullTextIsCutIntoExcerptsThatLinkToTheirPlace) {
  std::string page =
      R"(<article><h2>Abstract</h2><p id="a1">The abstract says what this paper is about at some length.</p>
                        <h2>Method</h2><p id="m0">Too short.</p>)";
  for (int i = 1; i <= 40; ++i)
    page += fmt::format(R"(<p id="m{}">Step {} of the method is described here in enough words.</p>)", i, i);
  internet.serve(kArxiv, reply(page + "</article>", "text/html"));
  const Json excerpts = tools.call("nerith_fetch_paper_fulltext", {{"arxiv_id", "2401.12345"}})["excerpts"];
  // Each excerpt links to the id of its paragraph. The second one starts at m1 because m0 is too
  // short to open an excerpt.
  expect_members(excerpts[0], R"({"kind": "abstract", "source_url": "https://arxiv.org/html/2401.12345#a1"})"_json);
  expect_members(
      excerpts[1],
      R"({"kind": "fulltext", "section": "Method", "source_url": "https://arxiv.org/html/2401.12345#m1"})"_json);
}

TEST_F(LiteratureTools, TheUsersFiltersNarrowTheAgentsSearchAndSnowball) {
  const auto of_year = [](const char* id, int year, const char* type = "article") {
    return work(id, fmt::format("Graph study {}", id), {{"publication_year", year}, {"type", type}});
  };
  internet.serve(kOpenAlex, works({of_year("W11", 2019), of_year("W12", 2021), of_year("W13", 2022),
                                   of_year("W14", 2023), of_year("W15", 2021, "preprint")}));
  // Stored under the key for "no project", yet they also apply to the project "unlisted", which
  // has no filters of its own.
  server().search_defaults.lock()->emplace(
      tool_server::kNoProjectKey,
      tool_server::ExploreSearchDefaults{
          .year_from = 2018, .year_to = 2022, .exclude_preprints = true, .sources = Texts{"openalex"}});

  // The years intersect: 2018-2022 from the user and 2020-2024 from the agent leave 2020-2022. W11
  // and W14 fall outside, W15 is a preprint, so W12 and W13 remain. A limit of 0 still returns one
  // paper.
  Args args{{"query", "graph"}, {"project_id", "unlisted"}, {"year_from", 2020},
            {"year_to", 2024},  {"sort_by", "year"},        {"limit", 0}};
  const Json first = tools.call("nerith_search_online_papers", args);
  expect_members(first, R"({"count": 1, "total_candidates": 2, "has_more": true})"_json);
  EXPECT_EQ(first["papers"][0].members().size(), 25);
  args.emplace_back("offset", 1);
  const Json second = tools.call("nerith_search_online_papers", args);
  EXPECT_EQ(second["papers"][0]["year"], 2021);
  EXPECT_EQ(second["has_more"], false);
  // Equal counts mean that no other host was asked, as the user's sources list demands.
  EXPECT_EQ(internet.requests().size(), internet.requests(kOpenAlex).size());

  // No years are passed, so the user's filters act alone: W14 is too late and W15 a preprint. W11
  // is the seed itself and is not returned.
  const Json grown = tools.call("nerith_snowball_graph", {{"positive_seeds", R"([{"title": "Graph study W11"}])"_json},
                                                          {"direction", "citations"}});
  EXPECT_THAT(column(grown["papers"], "title"), UnorderedElementsAre("Graph study W12", "Graph study W13"));
}

TEST_F(LiteratureTools, ASearchThatNamesNoProjectTakesTheFiltersOfItsWorkspace) {
  internet.serve(kOpenAlex, works({work("W1", "Graph study 2015", {{"publication_year", 2015}}),
                                   work("W2", "Graph study 2023", {{"publication_year", 2023}})}));
  // The prompt is expected to fail, as its image is invalid, but its filters must have been stored
  // by then.
  const auto prompt_in = [&](const Path& workspace, std::string_view project, int year_from) {
    const Json filters = Json::object({{"projectId", project}, {"yearFrom", year_from}});
    app.error("opencode_send_prompt", {{"workspaceDir", workspace},
                                       {"sessionId", "s"},
                                       {"agentId", "lit-assistant"},
                                       {"text", ""},
                                       {"images", Json::array({"not an image"})},
                                       {"exploreFilters", filters}});
  };
  const auto years_found = [&] {
    return column(tools.call("nerith_search_online_papers", {{"query", "graph"}})["papers"], "year");
  };
  prompt_in(root / "a", "a", 2020);
  prompt_in(root / "b", "b", 2010);
  // No workspace is active yet, and 2015 gets through, so the 2020 limit of workspace a is not in
  // force.
  EXPECT_THAT(years_found(), UnorderedElementsAre("2015", "2023"));
  // Workspace b was prompted last, yet a's limit applies now, so filters are kept per workspace
  // and not overwritten.
  workspace::set_active_workspace(app.app().state<workspace::ActiveWorkspaceState>(), root / "a");
  EXPECT_THAT(years_found(), ElementsAre("2023"));
}

// Pins the exact id, so a change in how parts are joined shows up here. Length prefixes keep
// {"ab", "c"} and {"a", "bc"} apart, which plain joining would not.
TEST(EvidenceId, IsADigestOfLengthPrefixedParts) {
  EXPECT_EQ(tool_server::evidence_id({"ab", ""}), "#nerith-evidence-5275cd81a7ab85c7");
}

}  // namespace
}  // namespace orvanta::literature
