/*
 * Runs a chain of readers, one source after another, and returns the first excerpt that is long
 * enough. fetch_fulltext_sections first settles the identifiers, asking three services for links
 * when there is a DOI but no arXiv id. Each reader then gives a Document or nothing, and
 * excerpt_of cuts the Document down to the query and the size limit. When no reader succeeds,
 * verified_abstract builds a result from the metadata, or fails if no paper matches.
 */
#include "commands/literature/fulltext/fulltext.h"

#include "base/concurrently.h"
#include "base/deployment.h"
#include "base/text.h"
#include "commands/literature/fulltext/pdf_candidates.h"
#include "commands/literature/fulltext/pdf_text.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/literature/search/verification.h"
#include "commands/literature/sources/openalex.h"
#include "commands/literature/sources/semantic_scholar.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

// Stands in for an absent or blank query when sections are selected.
constexpr std::string_view kDefaultQuery = "method experiment results ablation table limitations conclusion";
constexpr size_t kMaxConvertedChars = 120'000;
// A page of 2,500 bytes or fewer is passed over without being converted.
constexpr size_t kMinHtmlBytes = 2501;
constexpr size_t kMaxHtmlBytes = 4'000'000;
constexpr size_t kMaxXmlBytes = 6'000'000;
// Counted in bytes, not characters: a title of four Chinese characters has 12 bytes in UTF-8 and
// is searched.
constexpr size_t kMinSearchedTitleBytes = 10;
constexpr Duration kLookupTimeout = 6s;
const RequestOptions kDocumentOptions{.timeout = 14s};

/// A full text as one source has it.
struct Document {
  std::string source;
  std::string url;
  PlainFulltext content;
};

/// Agents also put an arXiv id or address where the DOI belongs.
std::optional<std::string> given_arxiv_id(const FulltextRequest& request) {
  // The field meant for the id wins. After it the DOI field is read as an arXiv id or address, and
  // last as a DOI from which an arXiv id can be drawn.
  if (auto id = paper::normalize_arxiv_id(request.arxiv_id.value_or(""))) return id;
  const std::string doi = request.doi.value_or("");
  if (const auto id = paper::canonical_arxiv_id(doi)) return paper::normalize_arxiv_id(*id);
  return paper::arxiv_id_of_doi(paper::normalize_doi(doi));
}

DoiLinks links_of(const std::optional<paper::NerithPaper>& paper) {
  return paper ? DoiLinks{paper->arxiv_id, paper->pdf_url} : DoiLinks{};
}

DoiLinks lookup_openalex_links(const LiteratureClient& client, const std::string& doi) {
  const Json work = fetch_openalex_work(client, doi, {.timeout = kLookupTimeout});
  DoiLinks links = links_of(parse_openalex_work(work));
  // The locations supply only a missing arXiv id, and the first one found stays. The PDF address
  // comes from the parsed work alone.
  for (const Json& location : work["locations"].items()) {
    for (std::string_view key : {"landing_page_url", "pdf_url"}) {
      if (!links.arxiv_id)
        links.arxiv_id = paper::normalize_arxiv_id(paper::canonical_arxiv_id(location[key].text()).value_or(""));
    }
  }
  return links;
}

DoiLinks lookup_links(const LiteratureClient& client, const std::string& doi,
                      const std::optional<std::string>& s2_api_key) {
  // The lookups run together because their timeouts of 6 s could otherwise add up to 18 s before
  // the first document is requested.
  const std::function<DoiLinks()> lookups[] = {
      [&] { return links_of(lookup_inspire_doi(client, doi, kLookupTimeout)); },
      [&] { return lookup_semantic_scholar_links(client, doi, s2_api_key, kLookupTimeout); },
      [&] { return lookup_openalex_links(client, doi); },
  };
  DoiLinks links;
  // The fields are filled separately, each from the first result that has it, so the arXiv id and
  // the PDF address may come from different services.
  for (const DoiLinks& found : map_concurrently(lookups, [](const auto& lookup) { return lookup(); })) {
    if (!links.arxiv_id) links.arxiv_id = found.arxiv_id;
    if (!links.pdf_url) links.pdf_url = found.pdf_url;
  }
  return links;
}

std::optional<Document> read_html(const LiteratureClient& client, std::string source, const std::string& url) {
  HttpResponse response = client.get_ok(url, {}, kDocumentOptions);
  const std::string page = read_body_capped(response, kMaxHtmlBytes);
  if (page.size() < kMinHtmlBytes) return std::nullopt;
  // The address is the one the response reports, which after a redirect can differ from `url`.
  return Document{std::move(source), response.url().text, html_fulltext_to_text(page, kMaxConvertedChars)};
}

std::optional<std::string> find_pmcid(const LiteratureClient& client, const std::optional<std::string>& doi,
                                      std::string_view title) {
  // The length matters only for a title search; with a DOI even an empty title will do.
  if (!doi && title.size() < kMinSearchedTitleBytes) return std::nullopt;
  // The value stands inside a quoted phrase, which a quotation mark of its own would end early. A
  // title such as The "X" method is sent as TITLE:"The X method".
  const std::string query = fmt::format("{}:\"{}\"", doi ? "DOI" : "TITLE", replace_all(doi ? *doi : title, "\"", ""));
  const Json reply = client.get_json_or_null(
      europepmc_api_url(fmt::format("/search?query={}&resultType=lite&pageSize=2&format=json", percent_encode(query))),
      {.timeout = 10s});
  for (const Json& hit : reply["resultList"]["result"].items()) {
    // A title search also finds the papers whose title merely holds the words.
    const bool same_paper = doi || paper::normalize_title_key(paper::html_fragment_to_text(hit["title"].text())) ==
                                       paper::normalize_title_key(title);
    // A hit without a PMCID is passed over, since the full text is fetched by that id.
    if (const std::string_view pmcid = trim(hit["pmcid"].text()); same_paper && pmcid.starts_with("PMC")) {
      return percent_encode(pmcid);
    }
  }
  return std::nullopt;
}

std::optional<Document> read_europepmc(const LiteratureClient& client, const std::optional<std::string>& doi,
                                       std::string_view title) {
  const auto pmcid = find_pmcid(client, doi, title);
  if (!pmcid) return std::nullopt;
  HttpResponse response =
      client.get_ok(europepmc_api_url(fmt::format("/{}/fullTextXML", *pmcid)), {}, kDocumentOptions);
  // The XML comes from the API, but the result names the article's page, which a person can open.
  return Document{"europepmc_xml", service_url(deployment::kEuropePmcHost, "/articles/{}", *pmcid),
                  jats_xml_to_text(read_body_capped(response, kMaxXmlBytes), kMaxConvertedChars)};
}

std::optional<Document> read_open_pdf(LiteratureState& state, const std::optional<std::string>& doi,
                                      const DoiLinks& links) {
  std::vector<std::string> addresses;
  // The address found by the lookups is tried ahead of the resolver's. Passing on the arXiv id
  // lets the resolver add arXiv's PDF, which may serve when both HTML views have failed. Only the
  // candidates are used here, not the notices.
  if (links.pdf_url) addresses.push_back(*links.pdf_url);
  for (const paper::FulltextCandidate& candidate : resolve_open_access_pdf(state, doi, links.arxiv_id).candidates) {
    addresses.push_back(candidate.url);
  }
  const auto pdf = try_open_access_pdfs(LiteratureClient(state), std::move(addresses));
  if (!pdf) return std::nullopt;
  // The extracted text has no marked headings, so one fixed entry stands for the whole in the
  // preview. There are no line anchors either.
  return Document{"oa_pdf_pdftotext",
                  pdf->url,
                  {.headings = {"Open-Access PDF Fulltext (pdftotext)"},
                   .text = std::string(first_chars(pdf->text, kMaxConvertedChars)),
                   .truncated = char_count(pdf->text) >= kMaxConvertedChars}};
}

std::optional<FulltextResult> excerpt_of(Document document, const FulltextRequest& request) {
  // The limit is brought into range before the selection: 500 becomes 2,000, and 100,000 becomes
  // 32,000.
  PlainFulltext selected = select_fulltext_sections(
      std::move(document.content), non_blank(request.query).value_or(std::string(kDefaultQuery)),
      std::clamp<size_t>(request.max_chars.value_or(14'000), 2'000, 32'000));
  const size_t chars = char_count(selected.text);
  // Measured after the selection. Too short an excerpt counts as a miss, so a stub page does not
  // keep the later sources from being tried.
  if (chars < kMinFulltextChars) return std::nullopt;
  // The title is the caller's own, or else the identifier that was given; the document's title is
  // not consulted.
  return FulltextResult{.fulltext_available = true,
                        .source = std::move(document.source),
                        .title = request.title.value_or(request.doi.value_or(request.arxiv_id.value_or("Paper"))),
                        .source_url = std::move(document.url),
                        .sections_preview = std::move(selected.headings),
                        .text = std::move(selected.text),
                        .char_count = chars,
                        .truncated = selected.truncated,
                        .line_anchors = std::move(selected.line_anchors)};
}

FulltextResult verified_abstract(LiteratureState& state, const FulltextRequest& request) {
  // The DOI goes first here, then the title, then the arXiv id as the caller gave it.
  const std::string key = request.doi.value_or(request.title.value_or(request.arxiv_id.value_or("")));
  const auto paper = verify_doi_or_title(state, key).paper;
  if (!paper) fail("无法获取该论文的开放全文（arXiv HTML / Europe PMC XML / OA PDF 均未命中），且未匹配到元数据摘要");
  // The note is part of the text itself, so it still reaches an agent that is shown the text
  // without the other fields.
  const std::string text = fmt::format(
      "Title: {}\nAuthors: {}\nYear: {}\nVenue: {}\nDOI: {}\n\n"
      "[NOTE: Open-access full text is unavailable (paywalled/PDF-only). Only the complete verified abstract is "
      "returned below — DO NOT invent unseen experimental details.]\n\nAbstract:\n{}",
      paper->title, join(paper->authors, ", "), paper->year ? std::to_string(*paper->year) : "n.d.", paper->venue,
      paper->doi.value_or("N/A"), paper->abstract_text);
  // fulltext_available keeps its default of false, which sets this result apart from an excerpt.
  // The character count covers the header lines and the note as well as the abstract.
  return {.source = "abstract_only",
          .title = paper->title,
          .source_url = paper->url,
          .sections_preview = {"Abstract (Paywalled Fulltext Unavailable)"},
          .text = text,
          .char_count = char_count(text)};
}

}  // namespace

FulltextResult fetch_fulltext_sections(LiteratureState& state, const FulltextRequest& request) {
  const LiteratureClient client(state);
  const auto doi = paper::normalize_doi(request.doi.value_or(""));
  DoiLinks links{.arxiv_id = given_arxiv_id(request)};
  // With an arXiv id at hand the lookups are skipped. links.pdf_url then stays empty, and
  // read_open_pdf depends on the resolver's candidates alone.
  if (doi && !links.arxiv_id) links = lookup_links(client, *doi, request.s2_api_key);

  // The readers below capture this reference and `links` itself, so `links` must stay unchanged
  // until the loop is done.
  const std::optional<std::string>& id = links.arxiv_id;
  // The order is the order of preference, because the loop stops at the first usable excerpt.
  // Nothing is fetched until a reader is called.
  const std::function<std::optional<Document>()> attempts[] = {
      [&] { return id ? read_html(client, "arxiv_html", paper::arxiv_link("html", *id)) : std::nullopt; },
      [&] { return id ? read_html(client, "ar5iv_html", paper::ar5iv_link(*id)) : std::nullopt; },
      [&] { return read_europepmc(client, doi, trim(request.title.value_or(""))); },
      [&] { return read_open_pdf(state, doi, links); },
  };
  for (const auto& read : attempts) {
    // if_possible wraps the reader's own optional in a second one. value_or folds the two
    // together, so either kind of emptiness leads on to the next source.
    auto document = if_possible(read).value_or(std::nullopt);
    if (auto excerpt = document ? excerpt_of(std::move(*document), request) : std::nullopt) return std::move(*excerpt);
  }
  return verified_abstract(state, request);
}

FulltextResult nerith_fetch_paper_fulltext(LiteratureState& state, std::optional<std::string> title,
                                           std::optional<std::string> doi, std::optional<std::string> arxiv_id,
                                           std::optional<size_t> max_chars, std::optional<std::string> query) {
  // The values are matched by position to the fields of FulltextRequest, where max_chars comes
  // first, unlike in this function's parameters. Several fields share one type, so reordering them
  // would swap values without a compile error. s2_api_key stays absent.
  return fetch_fulltext_sections(state,
                                 {max_chars, std::move(title), std::move(doi), std::move(arxiv_id), std::move(query)});
}

}  // namespace orvanta::literature
