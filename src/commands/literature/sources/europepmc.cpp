// Europe PMC: the life sciences, with abstracts, citation counts and links to open full texts.
#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

using deployment::kEuropePmcHost;

/// The full name reads "Ling A", and the references would take its initial for the surname.
std::optional<std::string> author_name(const Json& author) {
  const auto given = text_of(author["firstName"]);
  const auto surname = text_of(author["lastName"]);
  // Both parts are needed to build "Ana Silva". With one missing, the full name is taken as it
  // stands.
  return given && surname ? *given + " " + *surname : text_of(author["fullName"]);
}

// The structured list is preferred. The flat string is split only if that list yields no name:
// "Ling A, Smith B." gives "Ling A" and "Smith B", the last without its full stop.
std::vector<std::string> author_names(const Json& result) {
  std::vector<std::string> names;
  for (const Json& author : result["authorList"]["author"].items()) {
    if (auto name = author_name(author)) names.push_back(std::move(*name));
  }
  if (!names.empty()) return names;
  for (std::string_view piece : split(result["authorString"].text(), ",")) {
    if (const std::string_view name = trim_end(trim(piece), "."); !name.empty()) names.emplace_back(name);
  }
  return names;
}

// Takes the first listed link that has an address and is marked as a PDF. Failing that, an address
// is built from the PMC id, and without one there is no link.
std::optional<std::string> pdf_link(const Json& result) {
  for (const Json& link : result["fullTextUrlList"]["fullTextUrl"].items()) {
    if (auto url = text_of(link["url"]); url && equals_ignore_ascii_case(link["documentStyle"].text(), "pdf"))
      return url;
  }
  const auto pmcid = text_of(result["pmcid"]);
  if (!pmcid) return std::nullopt;
  return service_url(kEuropePmcHost, "/articles/{}?pdf=render", percent_encode(*pmcid));
}

std::optional<std::string> article_page(const Json& result) {
  const auto id = text_of(result["id"]);
  if (!id) return std::nullopt;
  // The page address needs a collection as well as an id, and "MED" stands in where the record
  // names none.
  const std::string collection = text_of(result["source"]).value_or("MED");
  return service_url(kEuropePmcHost, "/article/{}/{}", percent_encode(collection), percent_encode(*id));
}

// Matches parts of the type's name, so one string can set several fields. The preprint test comes
// after the review test and overrides it. A type that is not a string leaves the paper unchanged.
void read_publication_type(const Json& type, paper::NerithPaper& paper) {
  if (!type.is_string()) return;
  const std::string name = ascii_lower(type.text());
  const bool is_conference = contains(name, "conference") || contains(name, "proceeding");
  paper.entry_type = is_conference ? "inproceedings" : contains(name, "book") ? "book" : "article";
  paper.is_retracted = contains(name, "retract");
  if (contains(name, "review")) paper.publication_type = "review";
  if (contains(name, "preprint")) paper.publication_type = "preprint";
}

std::optional<paper::NerithPaper> parse_result(const Json& result) {
  const Json& journal = result["journalInfo"];
  // The venue falls back to the flat `journalTitle` when the nested journal title is not a string.
  paper::NerithPaper paper{
      .title = paper::html_fragment_to_text(result["title"].text()),
      .authors = author_names(result),
      .year = year_of(result["pubYear"]),
      .venue = trimmed(journal["journal"]["title"].as_string().value_or(result["journalTitle"].text())),
      .doi = paper::normalize_doi(result["doi"].text()),
      .abstract_text = paper::html_fragment_to_text(result["abstractText"].text()),
      .citation_count = int32_of(result["citedByCount"]).value_or(0),
      .pdf_url = pdf_link(result),
      .source = "europepmc",
      .volume = text_of(journal["volume"]),
      .issue = text_of(journal["issue"]),
      .pages = text_of(result["pageInfo"]),
  };
  read_publication_type(result["pubType"], paper);
  paper.id = record_id(paper, "epmc:", text_of(result["id"]));
  paper.url = url_or_doi_link(article_page(result), paper);
  return finish_paper(std::move(paper));
}

}  // namespace

// `path` is appended directly after "rest", so it must begin with a slash and have its query
// values percent-encoded already.
std::string europepmc_api_url(std::string_view path) {
  return service_url(deployment::kEuropePmcApiHost, "/europepmc/webservices/rest{}", path);
}

paper::Papers search_europepmc(const LiteratureClient& client, const SourceQuery& query) {
  std::string text = trimmed(query.text);
  // The parentheses keep an OR in the user's text from escaping the year range: "a OR b" for 2020
  // to 2022 becomes "(a OR b) AND PUB_YEAR:[2020 TO 2022]". An open end is filled with the
  // earliest or latest year.
  if (query.years.is_bounded()) {
    text = fmt::format("({}) AND PUB_YEAR:[{} TO {}]", text, query.years.from.value_or(kEarliestYear),
                       query.years.to.value_or(kLatestYear));
  }
  // Encoding follows the year clause, so that its spaces and brackets are encoded too.
  const std::string url = europepmc_api_url(
      fmt::format("/search?query={}&resultType=core&pageSize={}&format=json", percent_encode(text), query.limit));
  return parse_records(client.get_json(url, FailureTexts::of("EuropePMC"))["resultList"]["result"], parse_result);
}

}  // namespace orvanta::literature
