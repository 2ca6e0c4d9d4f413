// INSPIRE-HEP, the literature of high-energy physics.
#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

using deployment::kInspireHost;

/// Collaborations list thousands.
constexpr size_t kMaxAuthors = 12;
// Search replies are limited to these fields. A field newly read in `parse_inspire_record` must be
// added here too, or it will be missing from search results while DOI lookups still have it.
constexpr std::string_view kFields =
    "titles,authors.full_name,publication_info,earliest_date,imprints,dois,arxiv_eprints,abstracts,citation_count,"
    "documents,document_type,control_number,withdrawn";
const HttpHeaders kAcceptJson{{"accept", "application/json"}};

/// In order of precedence.
constexpr std::pair<std::string_view, std::string_view> kTypeOfDocument[] = {
    {"review", "review"}, {"conference paper", "conference"}, {"proceedings", "conference"},
    {"book", "book"},     {"book chapter", "book"},           {"thesis", "thesis"},
};
// Keyed by the publication type worked out for the paper, not by INSPIRE's document type. Types
// not listed become "article" or "misc", depending on whether there is a venue.
constexpr std::pair<std::string_view, std::string_view> kEntryTypes[] = {
    {"book", "book"}, {"thesis", "phdthesis"}, {"conference", "inproceedings"}};

/// The first `key` among the items that `read` accepts.
template <class Read>
std::optional<std::string> first_accepted(const Json& items, std::string_view key, Read read) {
  // A value that `read` refuses is passed over, so a malformed first DOI does not hide a good
  // second one.
  for (const Json& item : items.items()) {
    if (auto value = read(item[key].text())) return value;
  }
  return std::nullopt;
}

std::vector<std::string> first_full_names(const Json& authors) {
  std::vector<std::string> names;
  // The list is cut before names are read, so entries without a name count towards the limit.
  for (const Json& author : first_items(authors, kMaxAuthors)) {
    if (auto name = text_of(author["full_name"])) names.push_back(std::move(*name));
  }
  return names;
}

std::string longest_value_text(const Json& items) {
  std::string_view longest;
  for (const Json& item : items.items()) {
    // Length is in bytes, and of equally long texts the last wins. The view points into `items`,
    // so the result is copied on return.
    if (const std::string_view text = trim(item["value"].text()); text.size() >= longest.size()) longest = text;
  }
  return std::string(longest);
}

std::optional<int32_t> publication_year(const Json& record) {
  // The first publication entry comes before the other dates, as venue, volume and pages are taken
  // from that same entry.
  if (const auto year = int32_of(record["publication_info"][0]["year"])) return year;
  if (const auto year = leading_year(record["earliest_date"].text())) return year;
  return leading_year(record["imprints"][0]["date"].text());
}

// Falls back to arXiv's PDF, so `paper.arxiv_id` must be set before the call.
std::optional<std::string> pdf_link(const Json& documents, const paper::NerithPaper& paper) {
  for (const Json& document : documents.items()) {
    const std::string lower = ascii_lower(document["url"].text());
    const bool is_pdf = contains(lower, ".pdf") || contains(lower, "/files/");
    // A document without the "hidden" flag counts as visible, because an empty optional differs
    // from true.
    if (is_pdf && document["hidden"].as_bool() != true) return text_of(document["url"]);
  }
  if (!paper.arxiv_id) return std::nullopt;
  return paper::arxiv_link("pdf", *paper.arxiv_id);
}

// INSPIRE's own page comes first. Without a record number, arXiv's page is used if there is an
// arXiv id but no DOI, and otherwise the choice is left to url_or_doi_link.
std::optional<std::string> landing_page(const std::optional<std::string>& number, const paper::NerithPaper& paper) {
  if (number) return service_url(kInspireHost, "/literature/{}", percent_encode(*number));
  if (!paper.doi && paper.arxiv_id) return paper::arxiv_link("abs", *paper.arxiv_id);
  return url_or_doi_link(std::nullopt, paper);
}

std::optional<std::string> publication_type_of(const Json& document_types, const paper::NerithPaper& paper) {
  // The table is the outer loop, so its order decides and not the record's: one marked "conference
  // paper" and "review" is a review. Types not in the table are judged by venue, then by arXiv id.
  for (const auto& [document_type, type] : kTypeOfDocument) {
    for (const Json& given : document_types.items()) {
      if (equals_ignore_ascii_case(given.text(), document_type)) return std::string(type);
    }
  }
  if (!paper.venue.empty()) return "journal";
  if (paper.arxiv_id) return "preprint";
  return std::nullopt;
}

std::optional<paper::NerithPaper> parse_inspire_record(const Json& hit) {
  // A search hit wraps its record in "metadata". A bare record is accepted as well.
  const Json& record = hit.contains("metadata") ? hit["metadata"] : hit;
  const Json& publication = record["publication_info"][0];
  paper::NerithPaper paper{
      .title = first_accepted(record["titles"], "title", non_blank).value_or(""),
      .authors = first_full_names(record["authors"]),
      .year = publication_year(record),
      .venue = trimmed(publication["journal_title"].text()),
      .doi = first_accepted(record["dois"], "value", paper::normalize_doi),
      .arxiv_id = first_accepted(record["arxiv_eprints"], "value", paper::normalize_arxiv_id),
      .abstract_text = longest_value_text(record["abstracts"]),
      .citation_count = int32_of(record["citation_count"]).value_or(0),
      .source = "inspirehep",
      .volume = text_of(publication["journal_volume"]),
      .issue = text_of(publication["journal_issue"]),
      .pages = page_range(publication["page_start"], publication["page_end"]),
      .is_retracted = record["withdrawn"].as_bool().value_or(false),
  };
  const Json& control_number = record["control_number"];
  // An integer control number is written out as digits. Otherwise the id of the surrounding hit is
  // used, if it is a string.
  const auto number = control_number.is_integer() ? control_number.dump() : hit["id"].as_string();
  // A DOI serves as the id without a prefix, then the arXiv id with "arxiv:", and last the record
  // number.
  paper.id = paper.doi.value_or(paper.arxiv_id ? "arxiv:" + *paper.arxiv_id : record_id(paper, "inspire:", number));
  // The article number stands in where there is no page range.
  if (!paper.pages) paper.pages = text_of(publication["artid"]);
  // The order matters from here: the links need the DOI and arXiv id set above, and the entry type
  // needs the publication type. A "conference" becomes "inproceedings", while a review without a
  // venue becomes "misc".
  paper.pdf_url = pdf_link(record["documents"], paper);
  paper.url = landing_page(number, paper);
  paper.publication_type = publication_type_of(record["document_type"], paper);
  paper.entry_type =
      look_up(kEntryTypes, paper.publication_type.value_or("")).value_or(paper.venue.empty() ? "misc" : "article");
  return finish_paper(std::move(paper));
}

// The leading space and "and" let the clause be appended straight to the user's text: 2018 and
// 2020 give " and date 2018->2020". Without bounds it is empty.
std::string date_clause(paper::YearRange years) {
  if (years.from && years.to) return fmt::format(" and date {}->{}", *years.from, *years.to);
  if (years.from) return fmt::format(" and date >= {}", *years.from);
  return years.to ? fmt::format(" and date <= {}", *years.to) : "";
}

}  // namespace

paper::Papers search_inspire(const LiteratureClient& client, const SourceQuery& query) {
  // The requested size is kept between 1 and 40, so a limit of 100 asks for 40 and a limit of 0
  // for one. The date clause is added before encoding, as it contains spaces and ">".
  const std::string url = service_url(kInspireHost, "/api/literature?q={}&size={}&fields={}",
                                      percent_encode(trimmed(query.text) + date_clause(query.years)),
                                      std::clamp<size_t>(query.limit, 1, 40), kFields);
  const Json reply =
      client.get_json(url, FailureTexts::of("INSPIRE-HEP"), {.headers = kAcceptJson, .timeout = 10s, .max_retries = 1});
  return parse_records(reply["hits"]["hits"], parse_inspire_record);
}

// Names no fields, unlike the search, so the record is not cut down to `kFields`. The caller sets
// the timeout.
std::optional<paper::NerithPaper> lookup_inspire_doi(const LiteratureClient& client, std::string_view doi,
                                                     Duration timeout) {
  const std::string url = service_url(kInspireHost, "/api/doi/{}", percent_encode(doi));
  return parse_inspire_record(client.get_json_or_null(url, {.headers = kAcceptJson, .timeout = timeout}));
}

}  // namespace orvanta::literature
