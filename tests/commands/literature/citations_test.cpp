/*
 * Checks the commands that verify a DOI or title and that build a citation graph from seed papers,
 * with the literature services replaced by scripted answers. The first group fixes which service
 * is asked when, and how a missing record differs from an unreachable service or a stop. The
 * second runs one small graph of works through the graph function and through the command, which
 * order and count the same works differently.
 */
#include "commands/literature/search/snowball.h"
#include "literature_test.h"

namespace orvanta::literature {
namespace {

class Verify : public LiteratureTest {
 protected:
  Json verify(const char* text) { return app.call("nerith_verify_doi", {{"doiOrTitle", text}}); }
};

TEST_F(Verify, AsksCrossrefAndThenOpenAlexForADoi) {
  EXPECT_EQ(verify(" "), R"({"verified":false,"confidence":"none","paper":null,"message":"输入为空，无法核验"})"_json);
  internet.serve(kCrossref, routes({{"/works/10.1%2Fa", reply(R"({"message": {"title": ["A"]}})")}}));
  internet.serve(kOpenAlex, routes({{"/works/https://doi.org/10.1/b", reply(work("W1", "B").dump())}}));

  EXPECT_EQ(verify("https://doi.org/10.1/A")["message"], "Crossref 已核验真实 DOI: 10.1/a");
  // An answer from Crossref ends the search, so OpenAlex is not asked at all.
  EXPECT_THAT(targets(kOpenAlex), IsEmpty());
  expect_members(verify("doi:10.1/b"),
                 R"({"verified": true, "confidence": "exact_doi", "message": "OpenAlex 已核验真实 DOI: 10.1/b"})"_json);
  expect_members(verify("10.1/c#x?y"),
                 R"({"verified": false, "message": "未在 Crossref/OpenAlex 查到 DOI 10.1/c#x?y，存在虚构风险"})"_json);
  // Unescaped, the # would end the path and the ? would begin a query, and the service would be
  // asked for the DOI 10.1/c.
  EXPECT_EQ(targets(kOpenAlex).back(), "/works/https://doi.org/10.1/c%23x%3Fy");
}

TEST_F(Verify, ServicesThatCannotBeReachedSayNothingAboutTheDoi) {
  // An error status is no answer about the DOI, so the verdict stays open while both services
  // fail. A 404 is an answer: once OpenAlex gives one, the DOI counts as not found even though
  // Crossref is still down.
  internet.serve(kCrossref, status(503));
  internet.serve(kOpenAlex, status(502));
  expect_members(verify("10.1/a"), R"({"verified": false, "confidence": "unverified",
      "message": "没有连上任何文献服务，暂时无法核验 DOI 10.1/a"})"_json);
  internet.serve(kOpenAlex, status(404));
  EXPECT_EQ(verify("10.1/a")["message"], "未在 Crossref/OpenAlex 查到 DOI 10.1/a，存在虚构风险");
}

TEST_F(Verify, AStoppedVerificationEndsAsStoppedAndNotAsAnInventedDoi) {
  auto& closing = app.app().state<LiteratureState>().closing;
  // The stop arrives during the first request. It must surface as a cancellation, because treating
  // it as a failed lookup would lead on to OpenAlex and then to a verdict.
  internet.serve(kCrossref, stop_on_arrival(closing));
  EXPECT_EQ(app.error("nerith_verify_doi", {{"doiOrTitle", "10.1/a"}}), Cancelled().what());
  EXPECT_THAT(targets(kOpenAlex), IsEmpty());
}

TEST_F(Verify, PrefersTheExactTitleAndTrustsNoShortOne) {
  internet.serve(kOpenAlex,
                 works({work("W1", "Learning"), work("W2", "Graph networks revisited: a reply"), work("W3", "?")}));
  internet.serve(kCrossref, reply(R"({"message": {"items": [{"title": ["Graph Networks Revisited"]}]}})"));
  // Case and punctuation do not count, and an equal title wins over one that merely contains the
  // words, even if the other service offers that one. A long enough part of a title still matches.
  // A single word matches only a title equal to it, so "learning" finds "Learning", but neither
  // "Graph" nor the invented study finds anything. "?!" has no letters left to compare and must
  // not match the work titled "?".
  const std::pair<const char*, Json> cases[] = {
      {"graph networks, revisited", "Graph Networks Revisited"},
      {"Networks revisited: a reply", "Graph networks revisited: a reply"},
      {"learning", "Learning"},
      {"An invented study of learning in owls", nullptr},
      {"Graph", nullptr},
      {"?!", nullptr},
  };
  for (const auto& [title, match] : cases) {
    const Json result = verify(title);
    EXPECT_EQ(result["paper"]["title"], match) << title;
    EXPECT_EQ(result["confidence"], match.is_null() ? "unverified" : "title_match") << title;
  }
}

class Snowball : public LiteratureTest {
 protected:
  // Seed W01 is found by its arXiv DOI and W02 by title. Both refer to W11, one by bare id and one
  // by address, so it counts twice. A99 is not the id of a work and drops out. The citing works
  // include the seed W02 itself.
  Snowball() {
    const auto seed = [](const char* id, Texts references) {
      return work(id, "Seed two", {{"referenced_works", references}, {"related_works", Texts{"W30"}}});
    };
    internet.serve(
        kOpenAlex,
        routes({
            {"/works/https://doi.org/10.48550/arxiv.2001.00001", reply(seed("W01", {"W10", "W11", "A99"}).dump())},
            {"search=Seed%20two", works({work("W99", "Unrelated"), seed("W02", {"https://openalex.org/W11", "W12"})})},
            {"cites:",
             works({work("W20", "Citing"), work("W02", "Seed Two"), work("W21", "Off topic", {{"doi", "10.1/NO"}})})},
            {"openalex:W30", works({work("W30", "Related")})},
            {"openalex:", works({work("W10", "Old", {{"publication_year", 1990}}),
                                 work("W12", "Once", {{"cited_by_count", 9}}), work("W11", "Twice")})},
        }));
  }

  // The DOI of the second seed is unknown to the service, so only its title leads to W02.
  const std::vector<SnowballSeedInput> seeds{{.arxiv_id = "arXiv:2001.00001"},
                                             {.title = "Seed two", .doi = "10.1/unknown"}};
};

TEST_F(Snowball, TheGraphPutsSharedReferencesFirstAndLeavesOutTheSeeds) {
  internet.serve(kSemanticScholar, reply(R"({"recommendedPapers": [{"title": "Recommended"}, {"title": "Related"}]})"));
  SnowballRequest request{
      .positive_seeds = seeds, .negative_seeds = {{.doi = "10.1/no"}}, .years = {2000}, .s2_api_key = "k"};
  paper::FoundPapers found = build_snowball_graph(state(), request);

  // Twice leads because both seeds refer to it. Old is from 1990 and falls before the year limit,
  // Seed Two is itself a seed, and Off topic carries the DOI of the negative seed in other
  // capitals.
  EXPECT_THAT(column(found.papers, "title"), ElementsAre("Twice", "Once", "Recommended", "Related", "Citing"));
  EXPECT_THAT(column(found.papers, "relation"),
              ElementsAre("高频共被引(×2)", "参考溯源", "S2 以文搜文推荐", "S2 以文搜文推荐", "施引跟进"));
  EXPECT_THAT(column(found.source_stats, "count"), ElementsAre("3", "1"));
  // The references are requested with the shared one first, and the page size equals their number.
  EXPECT_THAT(targets(kOpenAlex),
              testing::IsSupersetOf({"/works?filter=openalex:W11|W10|W12&per-page=3",
                                     "/works?filter=cites:W01|W02,from_publication_date:2000-01-01"
                                     "&sort=cited_by_count:desc,publication_year:desc&per-page=20"}));
  const httplib::Request post = internet.requests(kSemanticScholar).at(0);
  EXPECT_EQ(post.body,
            R"({"negativePaperIds":["DOI:10.1/no"],"positivePaperIds":["ARXIV:2001.00001","DOI:10.1/unknown"]})");
  EXPECT_EQ(post.get_header_value("x-api-key"), "k");

  internet.serve(kSemanticScholar, status(429));
  found = build_snowball_graph(state(), request);
  // Without recommendations, Related comes from the related works of the seeds instead, under
  // another relation and at the end.
  EXPECT_EQ(found.papers.back().relation, "概念近邻");
  EXPECT_EQ(found.source_stats.at(1).error, "Semantic Scholar 限流 (429)，已用 OpenAlex 共被引图谱补齐");

  // Case and surrounding spaces are ignored. An empty direction gives references and citing works
  // but no related ones.
  const std::pair<const char*, Texts> directions[] = {
      {" Backward", {"Twice", "Once"}}, {"citations", {"Citing"}}, {"", {"Twice", "Once", "Citing"}}};
  for (const auto& [direction, titles] : directions) {
    request.direction = direction;
    EXPECT_EQ(column(build_snowball_graph(state(), request).papers, "title"), titles) << direction;
  }
  // Just the two runs above asked for recommendations; the three with a direction set did not.
  EXPECT_EQ(targets(kSemanticScholar).size(), 2);
}

TEST_F(Snowball, TheCommandPutsCitingWorksFirstAndCountsAllItFetched) {
  EXPECT_EQ(app.call("nerith_snowball", {{"seeds", Json::array()}}), R"({"papers": [], "source_stats": []})"_json);
  const Json found = app.call("nerith_snowball", {{"seeds", seeds}, {"yearFrom", 2000}, {"limit", 100}});

  EXPECT_THAT(column(found["papers"], "title"), ElementsAre("Citing", "Off topic", "Once", "Twice", "Related"));
  EXPECT_EQ(found["papers"][4]["relation"], "共引关联");
  // Counts what was fetched before filtering: three citing works, three references and one related
  // work make 7, although the seed and the work from 1990 are missing from the five papers shown.
  // Off topic stays because no negative seed is given here.
  EXPECT_EQ(found["source_stats"], R"([{"source": "citation_graph", "count": 7, "error": null}])"_json);
  EXPECT_THAT(targets(kOpenAlex),
              AllOf(Contains(HasSubstr("openalex:W11|W10|W12&per-page=3")),
                    Contains(HasSubstr("sort=publication_year:desc,cited_by_count:desc&per-page=25"))));
}

}  // namespace
}  // namespace orvanta::literature
