#include "base/text.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/literature/sources/client.h"
#include "support/report.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

// The last piece is added whole, so the text can run past the wanted size by less than one piece.
std::string repeated(std::string_view piece, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

/// Fifteen records for each source, with "@" standing for a number. Neighbouring sources share five papers.
std::string records(std::string_view pattern, int first_number) {
  const std::string abstract = repeated("Graph networks learn from relational data in many sciences. ", 1200);
  std::vector<std::string> list;
  for (int number = first_number; number < first_number + 15; ++number) {
    // The number goes in before the abstract, so the first replacement has only the short pattern
    // to search.
    list.push_back(replace_all(replace_all(pattern, "@", std::to_string(number)), "ABSTRACT", abstract));
  }
  return "[" + join(list, ",") + "]";
}

void search() {
  test::StandInInternet internet;
  const auto serve = [&](const char* host, Duration delay, const std::string& body) {
    // The handler runs long after this call has returned, so it holds its own copies of the delay
    // and the body.
    internet.serve(host, [=](const auto&, httplib::Response& response) {
      std::this_thread::sleep_for(delay);
      response.set_content(body, "application/json");
    });
  };
  // Only this source and OpenAlex give a DOI, and they share no papers. Neighbouring sources
  // therefore have just the title in common, and the search has to merge their records by it.
  serve("api.crossref.org", 300ms,
        R"({"message": {"items": )" +
            records(R"({"title": ["Graph nets @"], "DOI": "10.1/@", "abstract": "ABSTRACT"})", 0) + "}}");
  serve("api.semanticscholar.org", 200ms,
        R"({"data": )" + records(R"({"title": "Graph nets @", "abstract": "ABSTRACT"})", 10) + "}");
  serve(
      "www.ebi.ac.uk", 150ms,
      R"({"resultList": {"result": )" + records(R"({"title": "Graph nets @", "abstractText": "ABSTRACT"})", 20) + "}}");
  serve("api.openalex.org", 100ms,
        R"({"results": )" + records(R"({"title": "Graph nets @", "doi": "10.1/@"})", 30) + "}");
  serve("dblp.org", 50ms,
        R"({"result": {"hits": {"hit": )" + records(R"({"info": {"title": "Graph nets @"}})", 40) + "}}}");

  test::TestApp app;
  const std::vector<std::string> sources{"crossref", "semantic_scholar", "europepmc", "openalex", "dblp"};
  const auto all_sources = [&] {
    const Json found = app.call("nerith_search_stream", {{"query", "graph nets"}, {"sources", sources}, {"limit", 15}});
    // The sources cover the numbers 0 to 14, 10 to 24, 20 to 34, 30 to 44 and 40 to 54. That is 75
    // records, of which 20 are repeats, so 55 papers must remain; the check catches both lost and
    // unmerged ones.
    if (found["papers"].items().size() != 55) fail("the search lost papers");
  };
  const literature::LiteratureClient client(app.app().state<literature::LiteratureState>());
  const auto slowest_source = [&] { client.get_json("https://api.crossref.org/works", {}); };
  // Asked one after another, the sources would take 300 + 200 + 150 + 100 + 50 = 800 ms. The
  // yardstick is little more than 320 ms, so the search must ask them at the same time.
  report({.name = "nerith_search_stream, five sources",
          .ours = median_millis(15, all_sources),
          .comparison = "its slowest source plus 20 ms",
          .theirs = median_millis(15, slowest_source) + 20,
          .target = 1});
}

/// One large page takes as long as sixteen small ones when the work is linear, and 16 times that when it is quadratic.
void html_to_text(std::string_view piece) {
  const auto time = [&](size_t pages) {
    const std::string page = repeated(piece, 4'000'000 / pages);
    return median_millis(7, [&] {
      for (size_t i = 0; i < pages; ++i) literature::html_fulltext_to_text(page, 120'000);
    });
  };
  report({.name = fmt::format("HTML to text, 4 MB of {}", piece),
          .ours = time(1),
          .comparison = "16 pages of 250 kB",
          .theirs = time(16),
          .target = 2});
}

}  // namespace

void run_benchmarks() {
  search();
  // Until it has seen a larger block, the allocator maps fresh memory for every large page and reuses it for small
  // ones.
  literature::html_fulltext_to_text(std::string(16'000'000, 'x'), 0);
  // Most of these open something that the page never closes. A converter that looked for the end
  // from each opening again would read the rest of the page every time, and the single large page
  // would show it.
  for (std::string_view piece : {"<", "<!--", "<script", "<!-- >", "<script>", "<div id=a></p>"}) html_to_text(piece);
}

}  // namespace orvanta::bench
