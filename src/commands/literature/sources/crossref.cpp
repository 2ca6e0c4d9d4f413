// Crossref: the publishers' own metadata, with exact DOIs, volumes, pages and retraction notices.
#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/classification.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"
#include "commands/paper/references.h"

namespace orvanta::literature {
namespace {

constexpr std::pair<std::string_view, std::string_view> kPublicationTypes[] = {
    {"proceedings-article", "conference"},
    {"posted-content", "preprint"},
    {"book", "book"},
    {"monograph", "book"},
    {"book-chapter", "book"},
    {"dissertation", "thesis"},
};

// The keys are tried in order of preference and the first one present decides. The year is the
// first number of the first date, so [[2021, 3, 5]] gives 2021.
std::optional<int32_t> publication_year(const Json& work) {
  for (std::string_view key : {"published", "published-print", "published-online", "created"}) {
    if (const Json* date = work.find(key)) return int32_of((*date)["date-parts"][0][0]);
  }
  return std::nullopt;
}

// Takes the first link that has both an address and a content type mentioning pdf; links to other
// formats are passed over.
std::optional<std::string> pdf_link(const Json& links) {
  for (const Json& link : links.items()) {
    if (auto url = text_of(link["URL"]); url && contains(link["content-type"].text(), "pdf")) return url;
  }
  return std::nullopt;
}

// Either sign is enough: an update of type "retraction", in any letter case, or a non-empty
// is-retracted-by relation.
bool has_retraction_notice(const Json& work) {
  const auto retracts = [](const Json& update) {
    return equals_ignore_ascii_case(update["type"].text(), "retraction");
  };
  return std::ranges::any_of(work["update-to"].items(), retracts) ||
         !work["relation"]["is-retracted-by"].items().empty();
}

// Crossref has one type for all journal articles, so the title decides whether one is a review. A
// type that is not in the table gets no publication type.
std::optional<std::string> publication_type_of(std::string_view type, std::string_view title) {
  if (type == "journal-article") return paper::has_review_marker(title) ? "review" : "journal";
  return non_blank(look_up(kPublicationTypes, type));
}

std::optional<paper::NerithPaper> parse_crossref_work(const Json& work) {
  paper::NerithPaper paper{
      .title = trimmed(work["title"][0].text()),
      .authors = crossref_author_names(work["author"]),
      .year = publication_year(work),
      .venue = trimmed(work["container-title"][0].text()),
      .doi = paper::normalize_doi(work["DOI"].text()),
      .abstract_text = paper::html_fragment_to_text(work["abstract"].text()),
      .citation_count = int32_of(work["is-referenced-by-count"]).value_or(0),
      .pdf_url = pdf_link(work["link"]),
      .source = "crossref",
      .entry_type = entry_type_of_work(work["type"]),
      .volume = text_of(work["volume"]),
      .issue = text_of(work["issue"]),
      .pages = text_of(work["page"]),
      .publisher = text_of(work["publisher"]),
      .is_retracted = has_retraction_notice(work),
  };
  // These three are set after the rest because they are derived from the record itself: the
  // identifier and the link from its fields, the type partly from its cleaned title.
  paper.id = record_id(paper, "cr:");
  paper.url = url_or_doi_link(work["URL"].as_string(), paper);
  paper.publication_type = publication_type_of(work["type"].text(), paper.title);
  return finish_paper(std::move(paper));
}

}  // namespace

paper::Papers search_crossref(const LiteratureClient& client, const SourceQuery& query) {
  // Chinese is searched as a phrase, and without the filters that few Chinese records pass.
  const bool chinese = paper::contains_cjk(query.text);
  std::vector<std::string> filters;
  // A search in another language for 2020 to 2022 ends with
  // has-abstract:true,type:journal-article,from-pub-date:2020-01-01,until-pub-date:2022-12-31. A
  // Chinese one carries only the two dates.
  if (!chinese) filters = {"has-abstract:true", "type:journal-article"};
  // Either bound may be absent, and each covers its whole year.
  if (query.years.from) filters.push_back(fmt::format("from-pub-date:{}-01-01", *query.years.from));
  if (query.years.to) filters.push_back(fmt::format("until-pub-date:{}-12-31", *query.years.to));

  // Trimmed first, so that blanks around the input do not end up inside the quoted phrase.
  const std::string text = chinese ? fmt::format("\"{}\"", trim(query.text)) : query.text;
  std::string url = service_url(deployment::kCrossrefHost, "/works?{}={}&rows={}",
                                chinese ? "query" : "query.bibliographic", percent_encode(text), query.limit);
  if (!filters.empty()) url += "&filter=" + join(filters, ",");
  // A failed request throws here, so a caller that can do without Crossref has to catch it, as the
  // title check does.
  return parse_records(client.get_json(url, FailureTexts::of("Crossref"))["message"]["items"], parse_crossref_work);
}

DoiLookup lookup_crossref_doi(const LiteratureClient& client, std::string_view doi) {
  // The DOI is encoded because it contains a slash and may contain other characters with a meaning
  // in a URL.
  const std::string url = service_url(deployment::kCrossrefHost, "/works/{}", percent_encode(doi));
  const auto reply = client.get_json_if_reached(url);
  // No reply means the service was not reached. A null reply goes on to the return below, which
  // reports the service as reached; verify_doi needs this difference to choose its message.
  if (!reply) return {};
  return {true, parse_crossref_work((*reply)["message"])};
}

}  // namespace orvanta::literature
