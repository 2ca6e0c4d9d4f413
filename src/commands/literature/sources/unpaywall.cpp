// Unpaywall, the index of open-access copies.
#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

// The best location comes first, but it may offer a landing page without a PDF. The other
// locations are then tried in the order of the reply, and the first with a PDF link wins.
std::optional<std::string> pdf_link(const Json& record) {
  if (auto best = text_of(record["best_oa_location"]["url_for_pdf"])) return best;
  for (const Json& location : record["oa_locations"].items()) {
    if (auto url = text_of(location["url_for_pdf"])) return url;
  }
  return std::nullopt;
}

std::optional<paper::NerithPaper> parse_unpaywall_record(const Json& record) {
  const Json& best_url = record["best_oa_location"]["url"];
  paper::NerithPaper paper{
      .title = trimmed(record["title"].text()),
      .authors = crossref_author_names(record["z_authors"]),
      .year = int32_of(record["year"]),
      .venue = trimmed(record["journal_name"].text()),
      .doi = paper::normalize_doi(record["doi"].text()),
      .pdf_url = pdf_link(record),
      .source = "unpaywall",
      // Unlike the other services' dissertations, Unpaywall's are cited as articles.
      .entry_type = record["genre"].text() == "dissertation" ? "article" : entry_type_of_work(record["genre"]),
      .publisher = text_of(record["publisher"]),
  };
  // Needs the DOI set above. Without one the id is "upw:" and the title key, as no key of the
  // service's own is passed.
  paper.id = record_id(paper, "upw:");
  // Three steps: the best location's address, then the record's doi_url, then a link built from
  // the DOI. The PDF link is kept apart in pdf_url.
  paper.url = url_or_doi_link((best_url.is_string() ? best_url : record["doi_url"]).as_string(), paper);
  return finish_paper(std::move(paper));
}

/// `path` ends with "?" or "&". The service refuses requests without a contact address, so none is sent without one.
Json ask(const LiteratureClient& client, std::string_view path) {
  const auto contact = deployment::contact_email();
  // Fails before any request is made, for DOI look-ups and searches alike, as both go through
  // here.
  if (!contact) fail("未设置联系邮箱，已跳过 Unpaywall（该服务要求提供邮箱）");
  const std::string email = percent_encode(*contact, "@");
  return client.get_json(service_url(deployment::kUnpaywallHost, "/v2/{}email={}", path, email),
                         FailureTexts::of("Unpaywall"));
}

}  // namespace

paper::Papers search_unpaywall(const LiteratureClient& client, const SourceQuery& query) {
  if (const auto doi = paper::normalize_doi(query.text)) {
    // The reply is the record itself here, while search results wrap each record in a "response"
    // member. A failed look-up throws as a search would; a record without a title gives an empty
    // list.
    const auto paper = parse_unpaywall_record(ask(client, percent_encode(*doi) + "?"));
    return paper ? paper::Papers{*paper} : paper::Papers{};
  }
  const Json reply = ask(client, fmt::format("search?query={}&is_oa=true&", percent_encode(trim(query.text))));
  paper::Papers papers =
      parse_records(reply["results"], [](const Json& hit) { return parse_unpaywall_record(hit["response"]); });
  // The request carries no years, so they are applied to the reply. The cut to the limit comes
  // after, or papers outside the years would take up places: with a limit of 10 and 4 of the first
  // 10 out of range, later matches can still fill the list.
  paper::filter_papers_by_year_and_oa(papers, query.years);
  keep_first(papers, query.limit);
  return papers;
}

}  // namespace orvanta::literature
