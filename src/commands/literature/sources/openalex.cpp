/*
 * Searches OpenAlex, fetches single works and citation lists, and turns works into papers. A
 * keyword search first asks for matches in titles and abstracts, and widens to everything OpenAlex
 * indexes if too few come back; both replies pass through the same parser and are then merged. The
 * lookups return the raw Json instead, except the DOI lookup, which returns a parsed paper and
 * whether the service was reached. Addresses are built by shared helpers that expect filter values
 * to be encoded already.
 */
#include "commands/literature/sources/openalex.h"

#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/classification.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/references.h"

namespace orvanta::literature {
namespace {

// These limits hold for each request, and one search may make two in turn.
const RequestOptions kSearchOptions{.timeout = 9s, .max_retries = 1};
/// With fewer hits in titles and abstracts, the search is widened to the full texts.
constexpr size_t kEnoughHits = 4;
// Counted in bytes, so two Chinese characters, at three bytes each in UTF-8, are just enough.
constexpr size_t kMinLookupTitleBytes = 6;
constexpr size_t kMaxAbstractBytes = 100'000;

// A type not listed here, such as "article", is judged by where the work is hosted.
constexpr std::pair<std::string_view, std::string_view> kTypeOfWork[] = {
    {"proceedings-article", "conference"},
    {"book", "book"},
    {"monograph", "book"},
    {"book-chapter", "book"},
    {"dissertation", "thesis"},
    {"review", "review"},
    {"preprint", "preprint"},
};

std::string works_url(std::string_view rest) { return service_url(deployment::kOpenAlexHost, "/works{}", rest); }

// A comma joins conditions that must all hold. Years widen to whole calendar years: 2020 to 2021
// runs from 2020-01-01 to 2021-12-31. Without filters or bounds the result is empty.
std::string with_year_filters(std::vector<std::string> filters, paper::YearRange years) {
  if (years.from) filters.push_back(fmt::format("from_publication_date:{}-01-01", *years.from));
  if (years.to) filters.push_back(fmt::format("to_publication_date:{}-12-31", *years.to));
  return join(filters, ",");
}

// The bar means "or" in an OpenAlex filter, so it is exempt from encoding: W12 and W34 give
// "W12|W34".
std::string any_of_ids(const std::vector<std::string>& ids) { return percent_encode(join(ids, "|"), "|"); }

/// OpenAlex gives an abstract as the positions of each of its words.
std::string rebuild_abstract(const Json& inverted_index) {
  // The map puts words back in order by their position: "the" at 0 and 2 and "cat" at 1 give "the
  // cat the". Gaps are closed up, and if two words claim one position the later one read stays.
  std::map<uint64_t, std::string_view> words;
  for (const auto& [word, positions] : inverted_index.members()) {
    for (const Json& position : positions.items()) {
      if (const auto index = position.as_uint()) words[*index] = word;
    }
  }
  std::string text;
  // The size is tested before a word is added, so the text can pass the limit by that one word.
  for (const auto& [position, word] : words) {
    // A long word at many positions would be far larger than the reply it came in.
    if (text.size() > kMaxAbstractBytes) break;
    text.append(text.empty() ? "" : " ").append(word);
  }
  return text;
}

std::optional<std::string> publication_type_of(const Json& work, std::string_view title) {
  // The work's own type goes before the type of its host. A journal article becomes a review if
  // its title says so.
  if (const auto type = look_up(kTypeOfWork, work["type"].text())) return std::string(*type);
  const std::string& host_type = work["primary_location"]["source"]["type"].text();
  if (host_type == "journal") return paper::has_review_marker(title) ? "review" : "journal";
  if (host_type == "conference") return "conference";
  if (host_type == "repository") return "preprint";
  return std::nullopt;
}

paper::Papers papers_in(const Json& reply) {
  // The lambda is needed because a default argument, here `relation`, is lost when a function is
  // passed by name.
  return parse_records(reply["results"], [](const Json& work) { return parse_openalex_work(work); });
}

paper::Papers search_titles_and_abstracts(const LiteratureClient& client, const SourceQuery& query) {
  std::vector<std::string> filters{"title_and_abstract.search:" + percent_encode(trim(query.text))};
  // A query with Chinese, Japanese or Korean characters is restricted to works in Chinese.
  if (paper::contains_cjk(query.text)) filters.emplace_back("language:zh");
  const std::string url =
      works_url(fmt::format("?filter={}&per-page={}", with_year_filters(filters, query.years), query.limit));
  // A failed request is not reported here, so that the wider search still gets its turn.
  return papers_in(client.get_json_or_null(url, kSearchOptions));
}

paper::Papers search_everywhere(const LiteratureClient& client, const SourceQuery& query) {
  std::string url = works_url(fmt::format("?search={}&per-page={}", percent_encode(trim(query.text)), query.limit));
  // The bounds are checked first, as an unbounded range would leave an empty filter parameter.
  if (query.years.is_bounded()) url += "&filter=" + with_year_filters({}, query.years);
  HttpResponse response = client.get_ok(url, FailureTexts::of("OpenAlex"), kSearchOptions);
  // A failed request is reported by get_ok, but a reply that cannot be read counts as no papers.
  return if_possible([&] { return papers_in(read_json(response)); }).value_or(paper::Papers());
}

Json lookup_by_title(const LiteratureClient& client, std::string_view title) {
  if (title.size() < kMinLookupTitleBytes) return {};
  const Json reply = client.get_json_or_null(works_url(fmt::format("?search={}&per-page=3", percent_encode(title))));
  const std::string wanted = paper::normalize_title_key(title);
  for (const Json& work : reply["results"].items()) {
    const std::string key = paper::normalize_title_key(work["title"].text());
    // Either title may contain the other, so a missing subtitle does not prevent a match. An empty
    // key is refused because every title contains it. If none matches, the first hit is returned.
    if (!key.empty() && (contains(key, wanted) || contains(wanted, key))) return work;
  }
  return reply["results"][0];
}

}  // namespace

std::optional<paper::NerithPaper> parse_openalex_work(const Json& work, std::optional<std::string> relation) {
  const Json& location = work["primary_location"];
  const Json& biblio = work["biblio"];
  paper::NerithPaper paper{
      .title = trimmed(work["title"].text()),
      .year = int32_of(work["publication_year"]),
      .venue = location["source"]["display_name"].text(),
      .doi = paper::normalize_doi(work["doi"].text()),
      .abstract_text = rebuild_abstract(work["abstract_inverted_index"]),
      .citation_count = int32_of(work["cited_by_count"]).value_or(0),
      .pdf_url = text_of(work["best_oa_location"]["pdf_url"]),
      .source = "openalex",
      .relation = std::move(relation),
      .entry_type = entry_type_of_work(work["type"]),
      .volume = text_of(biblio["volume"]),
      .issue = text_of(biblio["issue"]),
      .pages = page_range(biblio["first_page"], biblio["last_page"]),
      .publisher = text_of(location["source"]["host_organization_name"]),
      .is_retracted = work["is_retracted"].as_bool().value_or(false),
  };
  for (const Json& authorship : work["authorships"].items()) {
    if (auto name = authorship["author"]["display_name"].as_string()) paper.authors.push_back(std::move(*name));
  }
  // The DOI must be set by now, since the arXiv id is derived from it and the link may be too.
  paper.id = record_id(paper, "oa:", work["id"].text());
  paper.arxiv_id = paper::arxiv_id_of_doi(paper.doi);
  paper.url = url_or_doi_link(location["landing_page_url"].as_string(), paper);
  paper.publication_type = publication_type_of(work, paper.title);
  return finish_paper(std::move(paper));
}

paper::Papers search_openalex(const LiteratureClient& client, const SourceQuery& query) {
  paper::Papers papers = search_titles_and_abstracts(client, query);
  // A small limit lowers the bar: with a limit of 2, two hits suffice, while with 20 it takes
  // four.
  if (papers.size() >= std::min(query.limit, kEnoughHits)) return papers;
  try {
    paper::append_papers(papers, search_everywhere(client, query));
  } catch (const Cancelled&) {
    throw;
  } catch (const Error&) {
    // Papers from the first search outweigh a failure of the second, which is reported only if
    // there are none.
    if (papers.empty()) throw;
  }
  // Both searches may find the same work, so duplicates are merged before the cut and do not use
  // up the limit.
  papers = paper::merge_paper_results(std::move(papers));
  keep_first(papers, query.limit);
  return papers;
}

std::optional<std::string> openalex_work_id(std::string_view text) {
  const std::string_view id = trim(split(text, "/").back());
  // Needs a capital W with at least two characters after it: "W12" passes and "W1" does not.
  if (!id.starts_with('W') || id.size() <= 2) return std::nullopt;
  return std::string(id);
}

Json fetch_openalex_work(const LiteratureClient& client, std::string_view doi, const RequestOptions& options) {
  return client.get_json_or_null(works_url("/" + paper::doi_link(doi)), options);
}

// Keeps apart a service that was not reached, which gives the default result, and one that
// answered, whose flag is true even if no paper could be read.
DoiLookup lookup_openalex_doi(const LiteratureClient& client, std::string_view doi) {
  const auto reply = client.get_json_if_reached(works_url("/" + paper::doi_link(doi)));
  if (!reply) return {};
  return {true, parse_openalex_work(*reply)};
}

Json lookup_openalex_work(const LiteratureClient& client, const SnowballSeedInput& seed) {
  std::vector<std::string> dois;
  if (auto doi = paper::normalize_doi(seed.doi.value_or(""))) dois.push_back(std::move(*doi));
  // An arXiv id is turned into its DOI, so that both identifiers go through the same request.
  if (const auto id = non_blank(paper::without_arxiv_label(seed.arxiv_id.value_or(""))))
    dois.push_back(paper::arxiv_doi(*id));
  for (const std::string& doi : dois) {
    // A reply without an "id" is no work, so the next identifier is tried, and after them the
    // title.
    if (Json work = fetch_openalex_work(client, doi); work.contains("id")) return work;
  }
  return lookup_by_title(client, trim(seed.title));
}

// `count` is the page size. If it is smaller than the number of ids, some works are left out.
Json fetch_openalex_works(const LiteratureClient& client, const std::vector<std::string>& ids, size_t count) {
  if (ids.empty()) return {};
  const std::string url = works_url(fmt::format("?filter=openalex:{}&per-page={}", any_of_ids(ids), count));
  return client.get_json_or_null(url)["results"];
}

Json fetch_citing_works(const LiteratureClient& client, const std::vector<std::string>& ids, paper::YearRange years,
                        std::string_view sort, size_t count) {
  if (ids.empty()) return {};
  // Finds works that cite at least one of the ids, not all of them.
  const std::string filter = with_year_filters({"cites:" + any_of_ids(ids)}, years);
  return client.get_json_or_null(
      works_url(fmt::format("?filter={}&sort={}&per-page={}", filter, sort, count)))["results"];
}

}  // namespace orvanta::literature
