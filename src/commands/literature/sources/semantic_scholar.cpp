/*
 * Sends three kinds of request to Semantic Scholar and maps the replies to papers or links. Search
 * and recommendations share read_common_fields, then each adds its own id, address and source
 * before finish_paper accepts or drops the record. Both turn a 429 into a note of their own before
 * the general status check, and let other failures reach the caller as errors. The link look-up
 * instead reads a null reply as a record without members, which leaves both links empty.
 */
#include "commands/literature/sources/semantic_scholar.h"

#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

using deployment::kSemanticScholarHost;

// Requested by both searches and recommendations, so it has to cover what read_common_fields
// reads. The search appends journal and publicationTypes, which parse_hit needs besides.
constexpr std::string_view kFields = "title,authors,year,venue,abstract,citationCount,externalIds,openAccessPdf,url";
constexpr int kTooManyRequests = 429;

// A blank key counts as no key, so the header is left out rather than sent empty.
HttpHeaders key_header(const std::optional<std::string>& api_key) {
  const auto key = non_blank(api_key);
  return key ? HttpHeaders{{"x-api-key", *key}} : HttpHeaders{};
}

DoiLinks links_of(const Json& record) {
  return {paper::normalize_arxiv_id(record["externalIds"]["ArXiv"].text()), text_of(record["openAccessPdf"]["url"])};
}

/// What search hits and recommendations have in common.
paper::NerithPaper read_common_fields(const Json& record) {
  // The same reader serves the DOI look-up, so a hit and a look-up take their arXiv id and PDF
  // link from the same members.
  const DoiLinks links = links_of(record);
  paper::NerithPaper paper{
      .title = trimmed(record["title"].text()),
      .year = int32_of(record["year"]),
      .venue = trimmed(record["venue"].text()),
      .doi = paper::normalize_doi(record["externalIds"]["DOI"].text()),
      .arxiv_id = links.arxiv_id,
      .abstract_text = trimmed(record["abstract"].text()),
      .citation_count = int32_of(record["citationCount"]).value_or(0),
      .pdf_url = links.pdf_url,
  };
  for (const Json& author : record["authors"].items()) {
    // Blank names may get in here; finish_paper removes those that are empty after conversion.
    if (auto name = author["name"].as_string()) paper.authors.push_back(std::move(*name));
  }
  return paper;
}

// Nothing when the type is missing, which is different from an unknown type: "JournalArticle"
// gives "article", "Conference" gives "inproceedings". Lower-casing first makes the comparison
// independent of the service's spelling.
std::optional<std::string> entry_type_of(const Json& type) {
  if (!type.is_string()) return std::nullopt;
  const std::string name = ascii_lower(type.text());
  if (name == "book") return "book";
  return name == "conference" ? "inproceedings" : "article";
}

std::optional<paper::NerithPaper> parse_hit(const Json& record) {
  paper::NerithPaper paper = read_common_fields(record);
  // The DOI still wins in both branches, because record_id looks at it first. The choice here
  // matters for papers without one: the arXiv id comes before the service's own paperId.
  paper.id =
      paper.arxiv_id ? record_id(paper, "arxiv:", paper.arxiv_id) : record_id(paper, "s2:", record["paperId"].text());
  paper.url = record["url"].as_string();
  paper.source = "semantic_scholar";
  paper.entry_type = entry_type_of(record["publicationTypes"][0]);
  // The journal names where the paper appeared; the venue is often a series or an abbreviation.
  if (auto journal = text_of(record["journal"]["name"])) paper.venue = std::move(*journal);
  paper.volume = text_of(record["journal"]["volume"]);
  paper.pages = text_of(record["journal"]["pages"]);
  return finish_paper(std::move(paper));
}

// The id is the bare DOI, without the "doi:" that record_id puts before it, so ids from here and
// from parse_hit differ for the same paper. Without a DOI the title key stands in.
std::optional<paper::NerithPaper> parse_recommendation(const Json& record) {
  paper::NerithPaper paper = read_common_fields(record);
  paper.id = paper.doi.value_or("s2rec:" + paper::normalize_title_key(paper.title));
  paper.url = text_of(record["url"]);
  paper.source = kRecommendationSource;
  paper.relation = "S2 以文搜文推荐";
  return finish_paper(std::move(paper));
}

// An open end stays blank: from 2019 with no upper year gives "&year=2019-", and up to 2020 gives
// "&year=-2020". A range without bounds adds no parameter.
std::string year_parameter(paper::YearRange years) {
  const auto bound = [](std::optional<int32_t> year) { return year ? std::to_string(*year) : ""; };
  return years.is_bounded() ? fmt::format("&year={}-{}", bound(years.from), bound(years.to)) : "";
}

}  // namespace

paper::Papers search_semantic_scholar(const LiteratureClient& client, const SourceQuery& query) {
  const FailureTexts texts = FailureTexts::of("Semantic Scholar");
  const std::string url =
      service_url(kSemanticScholarHost, "/graph/v1/paper/search?query={}&limit={}&fields={},journal,publicationTypes{}",
                  percent_encode(query.text), query.limit, kFields, year_parameter(query.years));
  const RequestOptions options{.headers = key_header(query.s2_api_key), .timeout = 9s, .max_retries = 1};
  HttpResponse response = attempt(texts.send, [&] { return client.get_with_retry(url, options); });
  // Has to precede require_success, which would otherwise report the 429 in its general wording.
  if (response.status() == kTooManyRequests) fail("Semantic Scholar 触发限流 (429)，已自动使用其他库补充");
  require_success(response, texts);
  return parse_records(attempt(texts.body, [&] { return read_json(response); })["data"], parse_hit);
}

paper::Papers fetch_recommendations(const LiteratureClient& client, const RecommendationRequest& request) {
  HttpRequest post = client.prepare(
      service_url(kSemanticScholarHost, "/recommendations/v1/papers/?limit={}&fields={}", request.limit, kFields),
      {.headers = key_header(request.s2_api_key), .timeout = 10s});
  // prepare has set up the address, headers and timeout; the method, content type and body are
  // added before the request is sent.
  post.method = "POST";
  post.headers.emplace_back("Content-Type", "application/json");
  post.body =
      Json::object({{"positivePaperIds", request.positive_ids}, {"negativePaperIds", request.negative_ids}}).dump();

  HttpResponse response = attempt("S2 请求异常: ", [&] { return client.send(post); });
  if (response.status() == kTooManyRequests) fail("Semantic Scholar 限流 (429)，已用 OpenAlex 共被引图谱补齐");
  require_success(response, FailureTexts::of("Semantic Scholar Recommendations"));
  // The parse error itself is dropped in favour of one fixed note, so an unreadable reply is
  // reported in the same words each time.
  const auto reply = if_possible([&] { return read_json(response); });
  if (!reply) fail("S2 Recommendations JSON 解析失败");
  return parse_records((*reply)["recommendedPapers"], parse_recommendation);
}

DoiLinks lookup_semantic_scholar_links(const LiteratureClient& client, std::string_view doi,
                                       const std::optional<std::string>& s2_api_key, Duration timeout) {
  const std::string url =
      service_url(kSemanticScholarHost, "/graph/v1/paper/DOI:{}?fields=externalIds,openAccessPdf", percent_encode(doi));
  return links_of(client.get_json_or_null(url, {.headers = key_header(s2_api_key), .timeout = timeout}));
}

}  // namespace orvanta::literature
