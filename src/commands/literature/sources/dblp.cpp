// DBLP, the bibliography of computer science. It has neither abstracts nor citation counts, and writes a list of one
// as the bare item.
#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

// The span points into `value`, or at `value` itself, so that Json must outlive the loop over it.
std::span<const Json> one_or_many(const Json& value) {
  return value.is_array() ? std::span(value.items()) : std::span(&value, 1);
}

// An author is an object with the name under "text", or the bare name. Entries without a name are
// skipped.
std::vector<std::string> author_names(const Json& authors) {
  std::vector<std::string> names;
  for (const Json& author : one_or_many(authors)) {
    if (auto name = text_of(author.is_object() ? author["text"] : author)) names.push_back(std::move(*name));
  }
  return names;
}

bool is_pdf_link(std::string_view link) {
  const std::string lower = ascii_lower(link);
  return lower.ends_with(".pdf") && (lower.starts_with("http://") || lower.starts_with("https://"));
}

// Each field keeps the first link that fits it, so one link may fill several. A url already read
// from the record is left alone.
void read_editions(const Json& editions, paper::NerithPaper& paper) {
  for (const Json& edition : one_or_many(editions)) {
    const auto link = text_of(edition);
    if (!link) continue;
    if (!paper.url) paper.url = link;
    if (!paper.pdf_url && is_pdf_link(*link)) paper.pdf_url = link;
    if (!paper.arxiv_id && contains(*link, fmt::format("{}/", deployment::kArxivHost))) {
      paper.arxiv_id = paper::normalize_arxiv_id(*link);
    }
  }
}

// The order of the tests decides: "Conference and Workshop Papers" is caught by the first, and a
// string that matches none counts as an article. A type that is not a string gives no entry type.
std::optional<std::string> entry_type_of(const Json& type) {
  if (!type.is_string()) return std::nullopt;
  const std::string name = ascii_lower(type.text());
  if (contains(name, "conference") || contains(name, "workshop")) return "inproceedings";
  if (contains(name, "book")) return "book";
  return contains(name, "informal") ? "misc" : "article";
}

std::optional<paper::NerithPaper> parse_hit(const Json& hit) {
  const Json& info = hit["info"];
  const Json& venue = info["venue"];
  // Titles lose their closing full stop, so "A Study." becomes "A Study". Of several venues the
  // first is taken.
  paper::NerithPaper paper{
      .title = std::string(trim_end(trim(info["title"].text()), ".")),
      .authors = author_names(info["authors"]["author"]),
      .year = year_of(info["year"]),
      .venue = trimmed((venue.is_array() ? venue[0] : venue).text()),
      .doi = paper::normalize_doi(info["doi"].text()),
      .url = info["url"].as_string(),
      .source = "dblp",
      .entry_type = entry_type_of(info["type"]),
      .volume = text_of(info["volume"]),
      .issue = text_of(info["number"]),
      .pages = text_of(info["pages"]),
  };
  // The editions are read first, because they may supply the url that url_or_doi_link is given
  // below, and the arXiv id.
  read_editions(info["ee"], paper);
  paper.id = record_id(paper, "dblp:", text_of(info["key"]));
  paper.url = url_or_doi_link(paper.url, paper);
  return finish_paper(std::move(paper));
}

}  // namespace

paper::Papers search_dblp(const LiteratureClient& client, const SourceQuery& query) {
  const std::string url = service_url(deployment::kDblpHost, "/search/publ/api?q={}&h={}&format=json",
                                      percent_encode(trim(query.text)), query.limit);
  paper::Papers papers =
      parse_records(client.get_json(url, FailureTexts::of("DBLP"))["result"]["hits"]["hit"], parse_hit);
  // The request carries no years, so they are applied to the reply, and fewer than `query.limit`
  // papers may remain.
  paper::filter_papers_by_year_and_oa(papers, query.years);
  return papers;
}

}  // namespace orvanta::literature
