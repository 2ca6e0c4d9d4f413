/*
 * Checks how the full text of a paper is found: as HTML, as XML or as a PDF turned into text, and
 * failing those as the abstract. Most cases script the services with generated paragraphs whose
 * wording names their source, so the text that comes back shows which one was used. The PDF cases
 * need real pdflatex and pdftotext programs. Other cases cover which addresses may be requested at
 * all and in what order PDF candidates are listed.
 */
#include "commands/literature/fulltext/fulltext.h"

#include "commands/literature/fulltext/pdf_text.h"
#include "literature_test.h"
#include "platform/process.h"

namespace orvanta::literature {
namespace {

// The count decides whether a page passes as full text: 100 paragraphs with the word "arXiv" hold
// 3,500 readable characters, while 30 with "too small" hold 1,170 and are turned down below. The
// ids run from p0 and serve as anchors.
std::string paragraphs(std::string_view word, int count = 100) {
  std::string text;
  for (int i = 0; i < count; ++i) text += fmt::format("<p id=\"p{}\">The {} version says a good deal.</p>", i, word);
  return text;
}

// Turns the generated paragraphs into TeX and has pdflatex typeset them. The bytes are read before
// the temporary folder is removed on return.
std::string typeset_pdf() {
  const TempDir folder;
  const std::string body = replace_all(replace_all(paragraphs("typeset", 40), "<p id=", "\\par "), "</p>", "");
  test::put_file(folder.path() / "a.tex", "\\documentclass{article}\\begin{document}" + body + "\\end{document}");
  run_process({.program = "pdflatex", .args = {"-interaction=batchmode", "a.tex"}, .cwd = folder.path()});
  return read_bytes(folder.path() / "a.pdf");
}

class Fulltext : public LiteratureTest {
 protected:
  Json fetch(Args args) { return app.call("nerith_fetch_paper_fulltext", std::move(args)); }

  // Declared before the variable that points to it, and so removed only after TMPDIR has its old
  // value back.
  TempDir scratch;
  test::ScopedEnv temp_folder{"TMPDIR", scratch.path()};
};

TEST_F(Fulltext, FallsFromHtmlThroughJatsAndPdfToTheAbstract) {
  internet.serve("inspirehep.net", routes({{"/api/doi/10.1%2Fab", reply(R"({"titles": [{"title": "T"}],
    "documents": [{"url": "https://files.example.org/moved.pdf"}]})")}}));
  // The arXiv id is known only from this PDF address, and its version suffix is dropped for the
  // HTML request.
  internet.serve(kOpenAlex, reply(work("W1", "T", {{"locations", R"([{"landing_page_url": "https://e.org/abs/1"},
    {"pdf_url": "https://arxiv.org/pdf/2001.00001v3"}])"_json}})
                                      .dump()));
  internet.serve(kArxiv, routes({{"/html/2001.00001", reply("<h2>Method</h2>" + paragraphs("arXiv"))}}));
  internet.serve(kAr5iv, reply(paragraphs("mirror")));
  internet.serve(
      kEuropePmc,
      routes({{"query=DOI%3A%2210.1%2Fab%22", reply(R"({"resultList": {"result": [{}, {"pmcid": " PMC5 "}]}})")},
              {"/PMC5/fullTextXML", reply("<body>" + paragraphs("JATS") + "</body>")}}));
  // The first address redirects, and the source reported later is the one that was finally
  // reached.
  internet.serve("files.example.org", routes({{"moved", redirect("/a.pdf")}, {"", reply(typeset_pdf())}}));
  internet.serve(kCrossref, reply(R"({"message": {"title": ["True title"], "abstract": "Only this.", "URL": "u"}})"));

  // Called once for each source. Between the calls the source that just answered is made useless,
  // so the next in line has to take over.
  const auto expect_text = [&](const char* source, const char* url, const char* words) {
    // A limit of 1 is raised to a usable minimum, which is why up to 2,000 characters may come
    // back.
    const Json result = fetch({{"doi", "10.1/AB"}, {"maxChars", 1}});
    expect_members(
        result,
        Json::object({{"source", source}, {"source_url", url}, {"char_count", char_count(result["text"].text())}}));
    EXPECT_THAT(result["text"].text(), HasSubstr(words));
    EXPECT_LE(result["char_count"].as_int(), 2000);
    return result;
  };
  expect_members(expect_text("arxiv_html", "https://arxiv.org/html/2001.00001", "arXiv version"),
                 R"({"fulltext_available": true, "title": "10.1/AB", "sections_preview": ["Method"], "truncated": true,
                   "line_anchors": null})"_json);
  internet.serve(kArxiv, reply(paragraphs("too small", 30)));
  expect_text("ar5iv_html", "https://ar5iv.labs.arxiv.org/html/2001.00001", "mirror version");
  // The menu has as much text as a real page, but text inside nav does not count.
  internet.serve(kAr5iv, reply("<nav>" + paragraphs("menu") + "</nav>"));
  expect_text("europepmc_xml", "https://europepmc.org/articles/PMC5", "JATS version");
  internet.serve(kEuropePmc, status(500));
  expect_text("oa_pdf_pdftotext", "https://files.example.org/a.pdf", "typeset version");
  // Begins like a PDF and is long enough to be one, but no text can be taken from it. Only the
  // abstract from Crossref is left.
  internet.serve("files.example.org", reply("%PDF-" + std::string(2000, 'x')));
  expect_members(
      expect_text("abstract_only", "u", "Year: n.d.\nVenue: \nDOI: N/A\n\n[NOTE: Open-access full text is unavailable"),
      R"({"fulltext_available": false, "title": "True title", "truncated": false})"_json);
  EXPECT_THAT(list_dir(scratch.path()), IsEmpty());
  EXPECT_THAT(app.error("nerith_fetch_paper_fulltext"), StartsWith("无法获取该论文的开放全文"));
}

TEST_F(Fulltext, AStopEndsTheChainAtTheSourceItReached) {
  // The stop arrives while arXiv is being asked. The mirror would have the text, so a chain that
  // merely moved on would succeed here.
  internet.serve(kArxiv, stop_on_arrival(app.app().state<LiteratureState>().closing));
  internet.serve(kAr5iv, reply(paragraphs("mirror")));
  EXPECT_EQ(app.error("nerith_fetch_paper_fulltext", {{"arxivId", "2001.00001"}}), Cancelled().what());
  EXPECT_THAT(targets(kAr5iv), IsEmpty());
}

TEST_F(Fulltext, AKnownArxivIdNeedsNoLookUp) {
  internet.serve(kArxiv, reply(paragraphs("arXiv")));
  // The id may come in its own field, inside an arXiv DOI or as an address in the DOI field, and
  // the own field wins over another DOI.
  for (const FulltextRequest& request : {FulltextRequest{.doi = "10.1/ab", .arxiv_id = "arXiv:2001.00001v2"},
                                         {.doi = "10.48550/arXiv.2001.00001"},
                                         {.doi = "arxiv.org/abs/2001.00001"}}) {
    EXPECT_EQ(fetch_fulltext_sections(state(), request).line_anchors.at(99), "p99");
  }
  // Covers all hosts: one request for each of the three papers and no lookup before it.
  EXPECT_EQ(targets(""), Texts(3, "/html/2001.00001"));
}

TEST_F(Fulltext, NeverTakesThePaperOfAnotherTitle) {
  // The first hit contains the wanted title but is a reply to it. The second differs only in
  // markup, capitals and the final stop, and is the one to take.
  internet.serve(kEuropePmc, routes({{"/search", reply(R"({"resultList": {"result": [
    {"pmcid": "PMC1", "title": "A reply to: Graph nets in cells"}, {"pmcid": "PMC2", "title": "Graph <i>Nets</i> in cells."}]}})")},
                                     {"fullTextXML", reply("<body>" + paragraphs("JATS") + "</body>")}}));
  EXPECT_EQ(fetch({{"title", "Graph \"nets\" in cells"}})["source_url"], "https://europepmc.org/articles/PMC2");
  // The quotes are removed from the title because they would end the quoted phrase in the query.
  EXPECT_EQ(internet.requests().at(0).get_param_value("query"), "TITLE:\"Graph nets in cells\"");
  EXPECT_THAT(app.error("nerith_fetch_paper_fulltext", {{"title", "nets in cells"}}), StartsWith("无法获取"));
}

TEST_F(Fulltext, APdfIsNeverRequestedFromAPrivateOrPlainAddress) {
  const std::string pdf = typeset_pdf();
  const test::LocalServer listener(reply(pdf));
  for (const char* host : {"intranet.example.org", "printer.local", "10.0.0.1", "files.example.org"})
    internet.serve(host, reply(pdf));
  internet.resolve("intranet.example.org", {"192.168.1.5"});
  const LiteratureClient client(state());

  // Four ways to reach a private place: a plain loopback address, a public name that resolves to a
  // private address, a local name and a bare private address. Each is offered directly and again
  // behind a redirect from a public host.
  for (const std::string& target : {listener.url("/a.pdf"), std::string("https://intranet.example.org/"),
                                    std::string("https://printer.local/"), std::string("https://10.0.0.1/")}) {
    internet.serve("open.example.org", redirect(target));
    EXPECT_FALSE(try_open_access_pdfs(client, {target, "https://open.example.org/", " https://open.example.org/"}))
        << target;
  }
  EXPECT_THAT(listener.requests(), IsEmpty());
  // One request per target, since the same address with a leading space is a duplicate. The total
  // of four on the next line shows that none of the private hosts was asked.
  EXPECT_EQ(targets("open.example.org").size(), 4);
  EXPECT_EQ(internet.requests().size(), 4);

  // Only four candidates are tried, and unusable ones use up a place too. The good address is left
  // out as the fifth and found as the fourth.
  EXPECT_FALSE(try_open_access_pdfs(client, {"1", "2", "3", "4", "https://files.example.org/"}));
  EXPECT_TRUE(try_open_access_pdfs(client, {"1", "2", "3", "https://files.example.org/"}));
  // Hides pdftotext. Without a converter the PDF is not even downloaded, so the request count
  // below stays at one.
  const test::ScopedEnv no_converter("PATH", scratch.path());
  EXPECT_FALSE(try_open_access_pdfs(client, {"https://files.example.org/"}));
  EXPECT_EQ(targets("files.example.org").size(), 1);
}

TEST_F(Fulltext, CandidatesComeInOrderOfTrustAndOnce) {
  internet.serve(kUnpaywall, routes({{"/v2/10.1%2Fab?email=", reply(R"({"title": "T",
    "best_oa_location": {"url_for_pdf": "https://e.org/Open.PDF"}})")}}));
  const Json found = app.call("nerith_resolve_fulltext",
                              {{"pdfCandidates", R"([{"url": "known", "file_name": "k", "source": "Given"}])"_json},
                               {"pdfUrl", "HTTPS://E.org:443/download"},
                               {"sourceUrl", "https://zenodo.org/records/1/files/a.pdf/content"},
                               {"arxivId", "hep-th/9901001v2"},
                               {"doi", "doi:10.1/AB"}});
  EXPECT_THAT(column(found["candidates"], "source"),
              ElementsAre("Given", "Metadata PDF URL", "Metadata", "arXiv", "Unpaywall"));
  // The name comes from the path if a PDF is named there, even when /content follows it; otherwise
  // it is paper.pdf. The arXiv name leaves out the archive prefix and the version.
  EXPECT_THAT(column(found["candidates"], "file_name"), ElementsAre("k", "paper.pdf", "a.pdf", "9901001", "Open.PDF"));
  // Scheme and host are put in small letters and the default port is dropped.
  EXPECT_EQ(found["candidates"][1]["url"], "https://e.org/download");

  // An address with a user name, a page that is no PDF, a file address and a malformed DOI are
  // passed over without a notice. Only a service that was asked and had nothing to give leaves
  // one, and a server error adds that no service was reached.
  const std::pair<Args, const char*> cases[] = {
      {{{"pdfUrl", "https://u:p@e.org/a.pdf"}, {"sourceUrl", "https://e.org/page"}, {"doi", "x"}}, "[]"},
      {{{"pdfUrl", "file:///a.pdf"}, {"doi", "10.1/other"}}, R"(["Unpaywall HTTP 404"])"},
      {{{"doi", "10.5281/zenodo.1"}}, R"(["DataCite DOI lookup returned HTTP 404"])"},
      {{{"doi", "10.1/down"}}, R"(["没有连上任何文献服务","Unpaywall HTTP 503"])"},
  };
  internet.serve(kUnpaywall, routes({{"/v2/10.1%2Fdown?", status(503)}}));
  for (const auto& [args, notices] : cases) {
    EXPECT_EQ(app.call("nerith_resolve_fulltext", args).dump(),
              fmt::format(R"({{"candidates":[],"notices":{}}})", notices));
  }
  EXPECT_EQ(
      app.call("nerith_resolve_fulltext", {{"pdfUrl", "https://e.org/Open.PDF"}, {"doi", "10.1/ab"}})["candidates"]
          .items()
          .size(),
      1);
}

}  // namespace
}  // namespace orvanta::literature
