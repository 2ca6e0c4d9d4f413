#include "commands/literature/search/search.h"

#include "literature_test.h"

namespace orvanta::literature {
namespace {

using Search = LiteratureTest;

// A single entry without the feed around it, so a test can add elements by replacing the closing
// tag.
const std::string kFeed =
    "<entry><id>http://arxiv.org/abs/2001.00001v1</id><title>Graph Nets!</title><summary>Long "
    "abstract</summary></entry>";

Texts titles(const OnlineSearchResult& result) {
  Texts found;
  for (const RankedPaper& hit : result.papers) found.push_back(hit.paper.title);
  return found;
}

TEST_F(Search, MergesWhatAnswersAndReportsWhatRefusesOrHangs) {
  // Three services write the same DOI in three ways, which must still come out as one paper.
  internet.serve(kOpenAlex,
                 works({work("W1", "Graph nets", {{"doi", "https://doi.org/10.1/AB"}, {"cited_by_count", 9}})}));
  internet.serve(kCrossref, reply(R"({"message": {"items": [{"title": ["Graph networks"], "DOI": "10.1/ab"}]}})"));
  internet.serve(kSemanticScholar, status(429));
  internet.serve("dblp.org", [&](auto&, auto&) { internet.hang(); });
  internet.serve(kArxivApi, reply(replace_all(kFeed, "</entry>", "<arxiv:doi>doi:10.1/Ab</arxiv:doi></entry>")));

  // Started in the background so that the test can look at the events while one source still
  // hangs. The list repeats a source, pads another with a space and names an unknown one.
  auto search =
      app.start("nerith_search_stream",
                {{"requestId", " r1 "},
                 {"query", "graph"},
                 {"limit", 1},
                 {"sources", Texts{"dblp", " OpenAlex", "crossref", "arxiv", "semantic_scholar", "arxiv", "x"}}});
  // Four events must arrive before the search is over; a stream that waited for the slowest source
  // would have none yet.
  ASSERT_TRUE(test::eventually([&] { return app.events().all().size() == 4; }));
  EXPECT_EQ(internet.open_connections("dblp.org"), 1);
  const Json found = search.get();

  // The sources are listed by name, not in the order of the request or of the answers; the
  // repeated and the unknown one are gone.
  EXPECT_EQ(found["source_stats"], R"json([{"source": "arxiv", "count": 1, "error": null},
    {"source": "crossref", "count": 1, "error": null}, {"source": "dblp", "count": 0, "error": "dblp 检索超时 (12s)"},
    {"source": "openalex", "count": 1, "error": null},
    {"source": "semantic_scholar", "count": 0, "error": "Semantic Scholar 触发限流 (429)，已自动使用其他库补充"}])json"_json);
  ASSERT_EQ(found["papers"].items().size(), 1);
  expect_members(
      found["papers"][0],
      R"({"doi": "10.1/ab", "arxiv_id": "2001.00001", "citation_count": 9, "abstract_text": "Long abstract"})"_json);
  // The order of the joined names depends on who answered first, so it is not compared.
  EXPECT_THAT(split(found["papers"][0]["source"].text(), "+"), UnorderedElementsAre("arxiv", "crossref", "openalex"));

  const Json events = app.events().named("nerith-search-source");
  EXPECT_THAT(column(events, "source"),
              UnorderedElementsAre("arxiv", "crossref", "openalex", "semantic_scholar", "dblp"));
  // The source that hangs gives up last, so its event is the fifth.
  expect_members(events[4],
                 R"json({"request_id": "r1", "ok": false, "error": "dblp 检索超时 (12s)", "papers": []})json"_json);
  EXPECT_GE(events[4]["duration_ms"].as_int(), 12'000);
  // A successful event has no error member at all, while the statistics above write null.
  for (const Json& event : events.items()) EXPECT_EQ(event.contains("error"), event["count"] == 0);
  EXPECT_EQ(targets(kSemanticScholar).size(), 2);
  // Well before the request's own limit of 15 seconds would close it.
  EXPECT_TRUE(test::eventually([&] { return internet.open_connections("dblp.org") == 0; }, 2500ms));
}

TEST_F(Search, OnlyTheStreamAsksAgain) {
  // Returns the running total of requests, so an unchanged number means that the cache answered.
  const auto search = [&](const char* command, const char* query, int limit = 5) {
    app.call(command, {{"query", query}, {"sources", Texts{"crossref"}}, {"limit", limit}});
    return internet.requests().size();
  };
  internet.serve(kCrossref, status(500));
  EXPECT_EQ(search("nerith_search", "graph"), 1);
  // An answer without papers is still a success, and it is remembered.
  internet.serve(kCrossref, reply("{}"));
  EXPECT_EQ(search("nerith_search", "graph"), 2) << "a failure is not remembered";
  // Spaces and case do not make a new query, but another limit does.
  EXPECT_EQ(search("nerith_search", " GRAPH"), 2);
  EXPECT_EQ(search("nerith_search", "graph", 6), 3);
  // The plain search for this query is already in the cache, and the stream asks the source all
  // the same, each time.
  EXPECT_EQ(search("nerith_search_stream", "graph"), 4);
  EXPECT_EQ(search("nerith_search_stream", "graph"), 5);
  // No request id was given, so one of 36 characters is made up.
  EXPECT_EQ(app.events().all().at(0).payload["request_id"].text().size(), 36);
  EXPECT_EQ(app.error("nerith_search_stream", {{"query", " "}, {"queries", Texts{""}}}), "检索关键词不能为空");
}

TEST(SearchCache, ForgetsTheExpiredAndTheOldest) {
  SearchCache cache;
  const Clock::time_point start;
  // Stores 65 entries, one more than the cache keeps. The keys run down while the times run up, so
  // "64" is the oldest and has to go; dropping by key order would remove a different one.
  for (int i = 0; i <= 64; ++i) cache.store(std::to_string(64 - i), {}, start + i * 1ms);
  EXPECT_FALSE(cache.find("64", start + 1s));
  // "63" was stored 1 ms after the start. At 180 s its age is 179.999 s and it still counts; one
  // millisecond later it is exactly 180 s and has expired.
  EXPECT_TRUE(cache.find("63", start + 180s));
  EXPECT_FALSE(cache.find("63", start + 180s + 1ms));
}

TEST_F(Search, ArxivRequestsKeepTheirSpacingAcrossSearches) {
  // The server's handler writes here while the test's own thread runs, hence the lock.
  Guarded<std::vector<Clock::time_point>> arrivals;
  // Just the loosened query contains "OR". The strict one finds nothing, which forces a second
  // request.
  const auto feeds = routes({{"OR", reply(kFeed)}, {"", reply("<feed/>")}});
  internet.serve(kArxivApi, [&arrivals, feeds](const auto& request, auto& response) {
    arrivals.lock()->push_back(Clock::now());
    feeds(request, response);
  });
  const Clock::time_point start = Clock::now();
  auto loose = app.start("nerith_search",
                         {{"query", "Nets, nets for (COVID-19) 2024 vaccines; ai"}, {"sources", Texts{"arxiv"}}});
  // Competes with the search in the background, so the spacing must hold between two searches and
  // not just within one.
  app.call("nerith_search", {{"query", "a the"}, {"sources", Texts{"arxiv"}}});
  EXPECT_EQ(loose.get()["papers"].items().size(), 1);

  Texts queries;
  for (const auto& request : internet.requests()) queries.push_back(request.get_param_value("search_query"));
  // The strict query drops the filler word, the repeated word and the year, and quotes the
  // hyphenated term. The looser one joins three terms with OR and leaves out the shortest. A query
  // made of filler words alone is sent as it is.
  EXPECT_THAT(queries, UnorderedElementsAre("all:a the", R"(all:nets AND all:"covid-19" AND all:vaccines AND all:ai)",
                                            R"(all:"covid-19" OR all:vaccines OR all:nets)"));
  // Three requests went out, so the second comes at least 3 s and the third at least 6 s after the
  // start, whichever search sent them.
  EXPECT_GE(arrivals.copy().at(1) - start, 3s);
  EXPECT_GE(arrivals.copy().at(2) - start, 6s);
}

TEST_F(Search, RecordsArePlainTextWhateverTheSourceWrote) {
  // Inline tags vanish without leaving a space, or the title would read "T reebase"; the heading
  // inside the abstract is dropped.
  internet.serve(kCrossref, reply(R"({"message": {"items": [{"title": ["<scp>T</scp>reebase:\n  an  <i>R</i> package"],
      "container-title": ["Big Data &amp; Society"], "abstract": "<jats:title>Abstract</jats:title><jats:p>Twenty&#x2010;two\t beagles</jats:p>",
      "author": [{"given": "Carl", "family": "Boettiger"}], "published": {"date-parts": [[2012]]}}]}})"));
  // The label "SUMMARY:" goes, but the word "Summary" at the start of a sentence stays, as no
  // colon follows. The journal's name is preferred to the short venue.
  internet.serve(kSemanticScholar, reply(R"({"data": [{"title": "Other", "venue": "Short", "abstract": "SUMMARY: We",
      "journal": {"name": "The Journal", "volume": "3", "pages": "1-2"}}, {"title": "Third", "abstract": "Summary statistics"}]})"));
  const auto found =
      search_papers_multi_source(state(), {.query = "treebase", .sources = {"crossref", "semantic_scholar"}});
  std::map<std::string, Json> by_title;
  for (const RankedPaper& hit : found.papers) by_title[hit.paper.title] = Json(hit.paper);
  // Stops here if the title is missing, because looking it up below would silently add an empty
  // entry.
  ASSERT_TRUE(by_title.contains("Treebase: an R package")) << by_title.begin()->first;
  expect_members(by_title["Treebase: an R package"],
                 R"({"venue": "Big Data & Society", "abstract_text": "Twenty‐two beagles"})"_json);
  EXPECT_THAT(by_title["Treebase: an R package"]["bibtex"].text(), StartsWith("@article{boettiger2012treebase,"));
  expect_members(by_title["Other"], R"({"venue": "The Journal", "volume": "3", "abstract_text": "We"})"_json);
  EXPECT_EQ(by_title["Third"]["abstract_text"], "Summary statistics");
}

TEST_F(Search, AskedForFewASourceThatAnswersWithMoreGivesFew) {
  internet.serve(kCrossref, reply(R"({"message": {"items": [{"title": ["A"]}, {"title": ["B"]}, {"title": ["C"]}]}})"));
  const Json found = app.call("nerith_search", {{"query", "x"}, {"sources", Texts{"crossref"}}, {"limit", 2}});
  EXPECT_EQ(found["papers"].items().size(), 2);
  // The count is taken after the surplus is cut, so it agrees with the papers shown.
  EXPECT_EQ(found["source_stats"][0]["count"], 2);
}

TEST_F(Search, UnpaywallWithoutAContactAddressIsSkippedAndSaysWhy) {
  // The fixture sets an address for each test; this takes it away until the end of the test.
  const test::ScopedEnv no_contact("NERITH_CONTACT_EMAIL", std::nullopt);
  const auto found = search_papers_multi_source(state(), {.query = "x", .sources = {"unpaywall"}});
  EXPECT_THAT(column(found.source_stats, "error"),
              ElementsAre("未设置联系邮箱，已跳过 Unpaywall（该服务要求提供邮箱）"));
  EXPECT_THAT(targets(kUnpaywall), IsEmpty());
}

TEST_F(Search, EachSourceGetsTheVariantsItsLimitsAllow) {
  const test::ScopedEnv no_contact("NERITH_CONTACT_EMAIL", std::nullopt);
  // Two variants fail before "c" succeeds, and one success is enough for the source to report no
  // error.
  internet.serve(kSemanticScholar,
                 routes({{"query=c", reply(R"({"data": [{"title": "Found"}]})")}, {"", status(500)}}));
  internet.serve("dblp.org", routes({{"q=a", status(400)}, {"", status(500)}}));
  // The variants come down to a, b, c and d: "B" repeats " b " and the blank one is dropped.
  OnlineSearchRequest request{.limit = 9,
                              .query = "a",
                              .queries = {" b ", "B", "", "c", "d"},
                              .sources = {"crossref", "dblp", "google_scholar", "semantic_scholar"},
                              .s2_api_key = " k "};
  // DBLP fails with 400 first and 500 after that, and the first failure is the one reported.
  // Crossref has no handler here and so answers 404.
  EXPECT_THAT(column(search_papers_multi_source(state(), request).source_stats, "error"),
              ElementsAre("Crossref HTTP 404", "DBLP HTTP 400", StartsWith("Google Scholar 已默认禁用"), "null"));
  // Three of the four variants are sent, and the added ones ask for 5 results instead of the full
  // 9.
  EXPECT_THAT(targets("dblp.org"), ElementsAre(HasSubstr("q=a&h=9"), HasSubstr("q=b&h=5"), HasSubstr("q=c&h=5")));
  EXPECT_EQ(targets(kCrossref).size(), 1);
  EXPECT_EQ(internet.requests(kSemanticScholar).at(2).get_header_value("x-api-key"), "k");
  EXPECT_EQ(internet.requests(kCrossref).at(0).get_header_value("User-Agent"), "Orvanta/0.1.3");

  // A blank key counts as no key. The earlier search sent at least three requests here, so this
  // one adds at most one.
  request.s2_api_key = " ";
  search_papers_multi_source(state(), request);
  EXPECT_EQ(targets(kSemanticScholar).size(), 4);

  // With no known source in the list, the discipline decides which ones are asked.
  const auto preset =
      search_papers_multi_source(state(), {.query = "图网络", .sources = {"x"}, .discipline = " Biology"});
  EXPECT_THAT(column(preset.source_stats, "source"),
              ElementsAre("crossref", "europepmc", "openalex", "pubmed", "unpaywall"));
  EXPECT_EQ(internet.requests(kCrossref).back().get_param_value("query"), "\"图网络\"");
  // The first request is limited to Chinese because of the query's script, and the second is sent
  // without that limit.
  EXPECT_THAT(targets(kOpenAlex), ElementsAre(HasSubstr(",language:zh&per-page=15"), Not(HasSubstr("language"))));
}

TEST_F(Search, OpenAlexKeepsItsFirstHitsWhenTheWiderSearchBreaks) {
  // Nothing listens on the redirect's target, so the wider search breaks at the connection, after
  // the narrow one has answered.
  internet.serve(kOpenAlex,
                 routes({{"?filter", works({work("W1", "Narrow")})}, {"", redirect("http://127.0.0.1:1/")}}));
  EXPECT_THAT(titles(search_papers_multi_source(state(), {.query = "a", .sources = {"openalex"}})),
              ElementsAre("Narrow"));

  // The other limit makes this a new search, not one from the cache. W1 comes back twice but
  // counts once, so "Wide" takes the second place and "Cut" falls to the limit.
  internet.serve(kOpenAlex, routes({{"?filter", works({work("W1", "Narrow")})},
                                    {"", works({work("W1", "Narrow"), work("W2", "Wide"), work("W3", "Cut")})}}));
  EXPECT_THAT(titles(search_papers_multi_source(state(), {.limit = 2, .query = "a", .sources = {"openalex"}})),
              ElementsAre("Narrow", "Wide"));
}

TEST_F(Search, FiltersAndOrdersAreServedFromTheCache) {
  internet.serve(kSemanticScholar, reply(R"({"data": [
    {"title": "Cited", "year": 2001, "citationCount": 500, "venue": "Nature", "authors": [{"name": "Émile Roy"}]},
    {"title": "Graph nets", "year": 2010, "citationCount": 5, "venue": "arXiv"},
    {"title": "Recent", "year": 2024}, {"title": "Too old", "year": 1990}]})"));
  // Sets query, source and first year alike for each call, so that the calls differ in their
  // filters and order alone.
  const auto search = [&](OnlineSearchRequest request) {
    request.query = "graph nets";
    request.sources = {"semantic_scholar"};
    request.years.from = 2000;
    return search_papers_multi_source(state(), request);
  };
  OnlineSearchResult all = search({});
  EXPECT_THAT(titles(all), ElementsAre("Graph nets", "Cited", "Recent"));
  // Counted after the year filter: four records came and the one from 1990 is gone.
  EXPECT_EQ(all.source_stats.at(0).count, 3);
  drop_preprints(all.papers, true);
  // "Recent" names no venue and stays, as a missing venue does not make a preprint.
  EXPECT_THAT(titles(all), ElementsAre("Cited", "Recent"));
  EXPECT_THAT(titles(search({.sort_by = "recent"})), ElementsAre("Recent", "Graph nets", "Cited"));
  // The lower bound is inclusive, so 5 citations pass; a record without a count does not.
  EXPECT_THAT(titles(search({.sort_by = " Citations", .min_citations = 5})), ElementsAre("Cited", "Graph nets"));
  EXPECT_THAT(titles(search({.author = "émile"})), ElementsAre("Cited"));
  EXPECT_THAT(titles(search({.venue = "ARX"})), ElementsAre("Graph nets"));
  // Filters and order are applied to remembered results; if they were part of what is remembered,
  // each call would ask again.
  EXPECT_EQ(internet.requests().size(), 1);
}

TEST_F(Search, AZenodoDepositCountsAsOpenAccessThroughItsFiles) {
  internet.serve(kOpenAlex, works({work("W1", "Deposit", {{"doi", "10.5281/zenodo.1"}}), work("W2", "Closed")}));
  // The DOI's slash is escaped so that it stays within one path segment. The relation HasVersion
  // leads to record 2, whose files are then asked for; the cited deposit is ignored.
  internet.serve("api.datacite.org", routes({{"/dois/10.5281%2Fzenodo.1", reply(R"({"data": {"attributes": {
    "url": "https://zenodo.org/records/1/", "relatedIdentifiers": [
      {"relationType": "Cites", "relatedIdentifier": "10.5281/zenodo.9"},
      {"relationType": "HasVersion", "relatedIdentifier": "10.5281/ZENODO.2"}]}}})")}}));
  // One PDF remains of four files. The first link gets "content" added and then equals the second,
  // so they count once; the table is no PDF, and the last link is on another host.
  internet.serve("zenodo.org", routes({{"/api/records/2", reply(R"({"files": [
    {"key": "a.PDF", "size": 5, "links": {"self": "https://zenodo.org/f/a/"}},
    {"key": "twice.pdf", "links": {"content": "https://zenodo.org/f/a/content"}},
    {"key": "data.csv", "links": {"self": "https://zenodo.org/f/d"}},
    {"key": "b.pdf", "links": {"self": "https://files.zenodo.org/f/b"}}]})")}}));

  // "Closed" offers no PDF and is filtered out, which means the deposit's files must be looked up
  // before the filter runs.
  const Json papers =
      app.call("nerith_search", {{"query", "a"}, {"sources", Texts{"openalex"}}, {"onlyOaPdf", true}})["papers"];
  ASSERT_EQ(papers.items().size(), 1);
  expect_members(papers[0], R"({"pdf_url": "https://zenodo.org/f/a/content", "pdf_candidates": [
    {"url": "https://zenodo.org/f/a/content", "file_name": "a.PDF", "source": "Zenodo", "size_bytes": 5}]})"_json);
}

TEST_F(Search, ShutdownDoesNotWaitForASource) {
  internet.serve("dblp.org", [&](auto&, auto&) { internet.hang(); });
  auto search = app.start("nerith_search", {{"query", "a"}, {"sources", Texts{"dblp"}}});
  // Waits for the request to arrive, so that the shutdown hits a search already under way.
  ASSERT_TRUE(test::eventually([&] { return !internet.requests().empty(); }));
  app.restart();
  // The cancelled search still returns a regular result, with the cancellation as that source's
  // error.
  EXPECT_EQ(search.get()["source_stats"][0]["error"], "operation was cancelled");
}

}  // namespace
}  // namespace orvanta::literature
