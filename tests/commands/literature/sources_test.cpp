#include "literature_test.h"

namespace orvanta::literature {
namespace {

struct SourceCase {
  std::string source;
  std::string host;
  /// The service as its error texts name it.
  std::string name;
  std::string body;
  /// The first request for "graph nets" in 2018 to 2024, one record.
  std::string target;
  const char* paper;
};

void PrintTo(const SourceCase& source, std::ostream* stream) { *stream << source.source; }

const std::string kPubMedIds = R"({"esearchresult": {"idlist": ["31", 7, "3&2"]}})";

const SourceCase kSources[] = {
    {"openalex", kOpenAlex, "OpenAlex", R"({"results": [{"title": " "}, {"id": "https://openalex.org/W1",
       "title": " Graph nets ", "publication_year": 2020, "doi": "https://doi.org/10.48550/arXiv.2001.00001",
       "authorships": [{"author": {"display_name": "Ada Ling"}}, {"author": null}], "cited_by_count": 12,
       "primary_location": {"source": {"display_name": "Store", "type": "repository", "host_organization_name": "Uni"}},
       "abstract_inverted_index": {"Deep": [0, 2], "nets": [1, 1.5, "3"]}, "type": "article", "is_retracted": true,
       "best_oa_location": {"pdf_url": "https://e.org/a.pdf"},
       "biblio": {"volume": "4", "issue": null, "first_page": "15", "last_page": "27"}}]})",
     "/works?filter=title_and_abstract.search:graph%20nets,from_publication_date:2018-01-01,"
     "to_publication_date:2024-12-31&per-page=1",
     R"({"id": "doi:10.48550/arxiv.2001.00001", "arxiv_id": "2001.00001", "abstract_text": "Deep nets Deep",
       "authors": ["Ada Ling"], "citation_count": 12, "url": "https://doi.org/10.48550/arxiv.2001.00001", "volume": "4",
       "pages": "15-27", "publisher": "Uni", "publication_type": "preprint", "is_retracted": true, "venue": "Store",
       "pdf_url": "https://e.org/a.pdf"})"},
    {"crossref", kCrossref, "Crossref", R"({"message": {"items": [{"title": ["Graph nets"], "DOI": "10.1/AB",
       "author": [{"given": "Ada", "family": "Ling"}, {"family": "Ng"}, {}], "published": {"date-parts": [[2020, 5]]},
       "container-title": ["SSRN Journal"], "abstract": "<jats:p>p < 0.05</jats:p>", "is-referenced-by-count": 3,
       "link": [{"content-type": "unspecified", "URL": "x"}, {"content-type": "application/pdf", "URL": "y"}],
       "type": "journal-article", "page": "1-2", "issue": "7", "update-to": [{"type": "RETRACTION"}]}]}})",
     "/works?query.bibliographic=graph%20nets&rows=1&filter=has-abstract:true,type:journal-article,"
     "from-pub-date:2018-01-01,until-pub-date:2024-12-31",
     R"({"id": "doi:10.1/ab", "authors": ["Ada Ling", "Ng"], "abstract_text": "p < 0.05", "pdf_url": "y", "issue": "7",
       "citation_count": 3, "pages": "1-2", "publication_type": "journal", "is_retracted": true})"},
    {"semantic_scholar", kSemanticScholar, "Semantic Scholar", R"({"data": [{"paperId": "p", "title": "Graph nets",
       "year": 2020, "authors": [{"name": "Ada Ling"}], "venue": "ICML", "abstract": null, "citationCount": 12.5,
       "externalIds": {"ArXiv": "2001.00001"}, "openAccessPdf": {"url": ""}, "url": "https://e.org/p",
       "publicationTypes": ["Conference"], "journal": {"pages": " 3-4 "}}]})",
     "/graph/v1/paper/search?query=graph%20nets&limit=1&fields=title,authors,year,venue,abstract,citationCount,"
     "externalIds,openAccessPdf,url,journal,publicationTypes&year=2018-2024",
     R"({"id": "arxiv:2001.00001", "citation_count": 0, "pdf_url": null, "entry_type": "inproceedings", "pages": "3-4",
       "publication_type": "conference", "url": "https://e.org/p", "authors": ["Ada Ling"]})"},
    {"arxiv", kArxivApi, "arXiv",
     R"(<feed><title>Query</title><entry><title>Old</title><published>2001</published></entry>
       <entry><id>http://arxiv.org/abs/2001.00001v2</id><published>2020-01-02T00:00:00Z</published><title>Graph
       nets</title><summary> A &amp; B </summary><author><name>Ada Ling</name></author><author><name>Ng</name></author>
       <arxiv:doi xmlns:arxiv="x">10.1/AB</arxiv:doi><link href="https://arxiv.org/abs/2001.00001v2" rel="alternate"/>
       <link title="pdf" href="https://arxiv.org/pdf/2001.00001v2?a&amp;b"/></entry></feed>)",
     "/api/"
     "query?search_query=all%3Agraph%20AND%20all%3Anets&start=0&max_results=1&sortBy=relevance&sortOrder=descending",
     R"({"id": "arxiv:2001.00001", "doi": "10.1/ab", "authors": ["Ada Ling", "Ng"], "abstract_text": "A & B",
       "pdf_url": "https://arxiv.org/pdf/2001.00001v2?a&b", "venue": "arXiv", "publication_type": "preprint"})"},
    {"dblp", "dblp.org", "DBLP", R"({"result": {"hits": {"hit": [{"info": {"title": "Old.", "year": "2001"}},
       {"info": {"title": "Graph nets.", "year": "2020", "authors": {"author": {"text": "Ada Ling"}}, "venue": ["CoRR"],
       "ee": ["https://arxiv.org/abs/2001.00001", "HTTPS://e.org/A.PDF"], "key": "journals/corr/x", "number": "2",
       "type": "Informal and Other Publications"}}]}}})",
     "/search/publ/api?q=graph%20nets&h=1&format=json",
     R"({"id": "dblp:journals/corr/x", "authors": ["Ada Ling"], "arxiv_id": "2001.00001", "pdf_url": "HTTPS://e.org/A.PDF",
       "url": "https://arxiv.org/abs/2001.00001", "entry_type": "misc", "issue": "2", "publication_type": "preprint"})"},
    {"europepmc", kEuropePmc, "EuropePMC",
     R"({"resultList": {"result": [{"id": "31", "pmcid": "PMC5", "pubYear": "2020",
       "title": "Graph <i>nets</i>", "authorString": "Ling A, Ng B.", "pubType": "Review; Retracted Publication",
       "journalInfo": {"volume": "9", "journal": {"title": "Cell"}}, "citedByCount": 4, "abstractText": "<h4>Aim</h4> x"}]}})",
     "/europepmc/webservices/rest/search?query=%28graph%20nets%29%20AND%20PUB_YEAR%3A%5B2018%20TO%202024%5D"
     "&resultType=core&pageSize=1&format=json",
     R"({"id": "epmc:31", "authors": ["Ling A", "Ng B"], "venue": "Cell", "volume": "9", "abstract_text": "Aim x",
       "pdf_url": "https://europepmc.org/articles/PMC5?pdf=render", "url": "https://europepmc.org/article/MED/31",
       "publication_type": "review", "is_retracted": true, "citation_count": 4})"},
    {"pubmed", "eutils.ncbi.nlm.nih.gov", "PubMed", R"(<?xml version="1.0"?><!DOCTYPE PubmedArticleSet PUBLIC "a" "b">
       <PubmedArticleSet><PubmedArticle><MedlineCitation><PMID Version="1">31</PMID><Article><Journal><JournalIssue>
       <Volume>9</Volume><PubDate><MedlineDate>2020 Dec-2021 Jan</MedlineDate></PubDate></JournalIssue><Title>Cell</Title>
       </Journal><ArticleTitle>Graph <i>net</i>s</ArticleTitle><Abstract><AbstractText Label="AIM">&#x2212;1 &amp; &odd;
       </AbstractText><AbstractText><![CDATA[a<b]]></AbstractText></Abstract><AuthorList><Author><LastName>Ling</LastName>
       <Initials>A</Initials></Author><Author><CollectiveName>The <b>Group</b></CollectiveName></Author></AuthorList>
       </Article><CommentsCorrections><PMID>99</PMID></CommentsCorrections></MedlineCitation><PubmedData><ReferenceList>
       <Reference><ArticleId IdType="doi">10.9/cited</ArticleId></Reference></ReferenceList><ArticleIdList>
       <ArticleId IdType="doi">none</ArticleId><ArticleId IdType="doi">10.1/AB</ArticleId>
       <ArticleId IdType="pmc">PMC5</ArticleId></ArticleIdList></PubmedData></PubmedArticle>
       <PubmedArticle><ArticleTitle>Damaged</Article></PubmedArticle>)",
     "/entrez/eutils/esearch.fcgi?db=pubmed&term=graph%20nets&retmax=1&retmode=json&sort=relevance&datetype=pdat"
     "&mindate=2018&maxdate=2024",
     R"({"id": "doi:10.1/ab", "authors": ["A Ling", "The Group"], "abstract_text": "−1 & &odd; a<b", "venue": "Cell",
       "volume": "9", "url": "https://pubmed.ncbi.nlm.nih.gov/31/", "publication_type": "journal",
       "pdf_url": "https://pmc.ncbi.nlm.nih.gov/articles/PMC5/pdf/"})"},
    {"inspirehep", "inspirehep.net", "INSPIRE-HEP", R"({"hits": {"hits": [{"id": "8", "metadata": {
       "titles": [{"title": ""}, {"title": "Graph nets"}], "authors": [{"full_name": "Ling, Ada"}, {}],
       "publication_info": [{"journal_title": "JHEP", "artid": "e01"}], "earliest_date": "2020-05-03",
       "dois": [{"value": "x"}, {"value": "10.1/AB"}], "arxiv_eprints": [{"value": "2001.00001"}], "control_number": 77,
       "abstracts": [{"value": "longest"}, {"value": "short"}], "document_type": ["article", "Conference Paper"],
       "documents": [{"hidden": true, "url": "https://e.org/a.pdf"}], "withdrawn": true}}]}})",
     "/api/literature?q=graph%20nets%20and%20date%202018-%3E2024&size=1&fields=titles,authors.full_name,"
     "publication_info,earliest_date,imprints,dois,arxiv_eprints,abstracts,citation_count,documents,document_type,"
     "control_number,withdrawn",
     R"({"id": "10.1/ab", "authors": ["Ling, Ada"], "pages": "e01", "abstract_text": "longest", "is_retracted": true,
       "pdf_url": "https://arxiv.org/pdf/2001.00001", "url": "https://inspirehep.net/literature/77",
       "entry_type": "inproceedings", "publication_type": "conference"})"},
    {"unpaywall", kUnpaywall, "Unpaywall", R"({"results": [{"response": {"title": "Old", "year": 2001}},
       {"response": {"title": "Graph nets", "year": 2020, "z_authors": [{"given": "Ada", "family": "Ling"}],
       "genre": "book-chapter", "best_oa_location": {"url": "https://e.org/p"}, "oa_locations": [{"url_for_pdf": "y"}]}},
       {"response": {"title": "Beyond the limit"}}]})",
     "/v2/search?query=graph%20nets&is_oa=true&email=a%2Bb@example.org",
     R"({"id": "upw:graphnets", "authors": ["Ada Ling"], "pdf_url": "y", "url": "https://e.org/p",
       "entry_type": "incollection", "publication_type": "book"})"},
};

/// The same structure with every string, number and flag of another type.
Json ill_typed(const Json& value) {
  Json changed = value.is_string() ? Json(-1.5) : value.is_array() ? Json::array({nullptr}) : Json("x");
  for (const Json& item : value.items()) changed.push_back(ill_typed(item));
  for (const auto& [key, member] : value.members()) changed.set(key, key == "title" ? member : ill_typed(member));
  return changed;
}

class EverySource : public LiteratureTest, public testing::WithParamInterface<SourceCase> {
 protected:
  void serve(const test::HttpHandler& handler) {
    internet.serve(GetParam().host, routes({{"esearch", reply(kPubMedIds)}, {"", handler}}));
  }

  /// Searches beside a healthy source, which must come through whole, and gives this source's statistic.
  Json statistic_with(const test::HttpHandler& handler) {
    const SourceCase& healthy = kSources[GetParam().source == "dblp" ? 1 : 4];
    internet.serve(healthy.host, reply(healthy.body));
    serve(handler);
    app.restart();
    const Json found =
        app.call("nerith_search", {{"query", "graph"}, {"sources", Texts{GetParam().source, healthy.source}}});
    EXPECT_THAT(column(found["papers"], "source"), testing::Contains(HasSubstr(healthy.source)));
    return found["source_stats"][GetParam().source < healthy.source ? 0 : 1];
  }
};

TEST_P(EverySource, IsAskedAndReadInItsOwnForm) {
  const SourceCase& source = GetParam();
  serve(reply(source.body));
  const Json found = app.call("nerith_search", {{"query", " graph nets "},
                                                {"sources", Texts{source.source}},
                                                {"yearFrom", 2018},
                                                {"yearTo", 2024},
                                                {"limit", 0}});

  EXPECT_EQ(targets(source.host).at(0), source.target);
  EXPECT_EQ(internet.requests().at(0).get_header_value("User-Agent"), "Orvanta/0.1.3 (mailto:a+b@example.org)");
  if (source.source == "pubmed") {
    EXPECT_THAT(targets(source.host).at(1), HasSubstr("efetch.fcgi?db=pubmed&id=31,3%262&retmode=xml"));
  }
  ASSERT_EQ(found["papers"].items().size(), 1) << found;
  const Json& paper = found["papers"][0];
  expect_members(paper, Json::object({{"title", "Graph nets"}, {"year", 2020}, {"source", source.source}}));
  expect_members(paper, Json::parse(source.paper));
  EXPECT_THAT(paper["bibtex"].text(), HasSubstr("title = {Graph nets}"));
}

TEST_P(EverySource, ABadReplyCostsOnlyThatSource) {
  const SourceCase& source = GetParam();
  const bool is_json = source.body.starts_with('{');
  const std::string status_text = source.source == "pubmed" ? "PubMed efetch HTTP 500" : source.name + " HTTP 500";
  EXPECT_EQ(statistic_with(status(500))["error"], status_text);

  const auto broken_off = [&](const auto&, httplib::Response& response) {
    response.set_content_provider(source.body.size(), "text/plain", [&](size_t, size_t, httplib::DataSink& sink) {
      sink.write(source.body.data(), 40);
      return false;
    });
  };
  const test::HttpHandler unreadable[] = {broken_off, reply(source.body + std::string(32'000'000, ' '))};
  for (const test::HttpHandler& handler : unreadable) {
    const Json statistic = statistic_with(handler);
    EXPECT_EQ(statistic["count"], 0);
    // To OpenAlex's search an unreadable reply is one without hits.
    if (source.source != "openalex") {
      EXPECT_THAT(statistic["error"].text(), AllOf(StartsWith(source.name), HasSubstr("失败: ")));
    }
  }
  EXPECT_EQ(statistic_with(reply(source.body.substr(0, 40)))["count"], 0);
  EXPECT_EQ(statistic_with(reply(is_json ? ill_typed(Json::parse(source.body)).dump() : "[1]"))["error"], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, EverySource, testing::ValuesIn(kSources),
                         [](const auto& info) { return info.param.source; });

TEST_F(LiteratureTest, EuropePmcAuthorsAreCitedBySurname) {
  internet.serve(kEuropePmc, reply(R"({"resultList": {"result": [{"title": "Graph nets", "authorList": {"author": [
    {"fullName": "Ling AM", "firstName": "Ada M", "lastName": "Ling"}, {"fullName": "Ng"}]}}]}})"));
  const Json paper = app.call("nerith_search", {{"query", "graph"}, {"sources", Texts{"europepmc"}}})["papers"][0];
  EXPECT_THAT(paper["gbt7714"].text(), StartsWith("LING A M, NG. Graph nets"));
  EXPECT_THAT(paper["bibtex"].text(), StartsWith("@article{lingndgraph,"));
}

}  // namespace
}  // namespace orvanta::literature
