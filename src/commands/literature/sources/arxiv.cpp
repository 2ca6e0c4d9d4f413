// arXiv: free text becomes a field query over its content words, and the Atom feed is scanned as text, so that one
// damaged entry does not cost the others.
#include "commands/paper/arxiv.h"

#include "base/deployment.h"
#include "base/xml.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

constexpr size_t kMaxTerms = 6;
constexpr size_t kMaxLooseTerms = 3;
constexpr Duration kBackoffs[] = {1s, 2s};
constexpr std::string_view kStopWords[] = {"for",     "the",     "and",    "with",     "in",     "of",
                                           "to",      "on",      "by",     "from",     "using",  "via",
                                           "based",   "towards", "toward", "into",     "over",   "under",
                                           "between", "through", "recent", "advances", "survey", "review"};

// Splits at blanks and brackets, then drops single characters, stop words, pure numbers and
// repeats. "Graph neural networks for the 2024 survey (GNN)" gives graph, neural, networks, gnn.
std::vector<std::string> query_terms(std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return contains("(),:;[]", c); }, ' ');
  std::vector<std::string> terms;
  for (std::string_view token : split_whitespace(text)) {
    std::string term = ascii_lower(trim(token, "\"'."));
    const bool is_content =
        term.size() >= 2 && !is_one_of(term, kStopWords) && !std::ranges::all_of(term, is_ascii_digit);
    if (is_content && !is_one_of(term, terms)) terms.push_back(std::move(term));
    if (terms.size() == kMaxTerms) break;
  }
  return terms;
}

std::string field_query(std::vector<std::string> terms, std::string_view connective) {
  // The quotes keep a hyphenated term together as one phrase: graph and self-attention joined by
  // AND become all:graph AND all:"self-attention".
  for (std::string& term : terms) term = contains(term, '-') ? "all:\"" + term + "\"" : "all:" + term;
  return join(terms, connective);
}

// The strict query and its looser fallback, which is absent when there are fewer than two terms to
// choose between.
struct ArxivQueries {
  std::string all_terms;
  std::optional<std::string> any_long_term;
};

ArxivQueries build_arxiv_queries(const std::string& text) {
  std::vector<std::string> terms = query_terms(text);
  // Text made up only of dropped words, such as "survey 2024", is sent as it stands rather than as
  // an empty query.
  if (terms.empty()) return {"all:" + trimmed(text)};
  ArxivQueries queries{field_query(terms, " AND ")};
  // Must come after the strict query is built, since it reorders and then cuts the terms. Length
  // stands in for how specific a word is: graph, neural, networks, gnn becomes networks, neural,
  // graph. Equal lengths keep the user's order.
  std::ranges::stable_sort(terms, std::greater{}, &std::string::size);
  keep_first(terms, kMaxLooseTerms);
  // With a single term the looser query would only repeat the strict one.
  if (terms.size() >= 2) queries.any_long_term = field_query(terms, " OR ");
  return queries;
}

// The blocks are views into the text, which must outlive them. An opening without a closing ends
// the scan, and the blocks found before it are kept.
std::vector<std::string_view> blocks_between(std::string_view text, std::string_view opening,
                                             std::string_view closing) {
  std::vector<std::string_view> blocks;
  while (const auto opened = split_once(text, opening)) {
    const auto closed = split_once(opened->second, closing);
    if (!closed) break;
    blocks.push_back(closed->first);
    text = closed->second;
  }
  return blocks;
}

/// Empty when the element is missing.
std::string extract_xml_tag_text(std::string_view fragment, std::string_view tag) {
  // The opening tag is sought without its closing bracket, so that attributes do not hide it; the
  // content then starts after the next ">".
  const auto opened = split_once(fragment, fmt::format("<{}", tag));
  const auto content = opened ? split_once(opened->second, ">") : std::nullopt;
  const auto closed = content ? split_once(content->second, fmt::format("</{}>", tag)) : std::nullopt;
  return closed ? collapse_whitespace(paper::decode_html_entities(closed->first)) : "";
}

std::optional<std::string> pdf_link(std::string_view entry, const std::optional<std::string>& arxiv_id) {
  // Cutting at each "<" makes every piece begin with its tag name, so the link is recognized
  // whatever the order of its attributes.
  for (std::string_view tag : split(entry, "<")) {
    if (!tag.starts_with("link") || !contains(tag, "title=\"pdf\"")) continue;
    if (auto url = non_blank(paper::decode_html_entities(find_attribute(tag, "href").value_or("")))) return url;
  }
  if (!arxiv_id) return std::nullopt;
  return paper::arxiv_link("pdf", *arxiv_id + ".pdf");
}

std::optional<paper::NerithPaper> parse_entry(std::string_view entry) {
  // The entry's id element holds a web address. It serves as the paper's link, and the arXiv
  // identifier is taken from it.
  const std::string address = extract_xml_tag_text(entry, "id");
  paper::NerithPaper paper{
      .title = extract_xml_tag_text(entry, "title"),
      .year = leading_year(extract_xml_tag_text(entry, "published")),
      .venue = "arXiv",
      .doi = paper::normalize_doi(extract_xml_tag_text(entry, "arxiv:doi")),
      .arxiv_id = paper::normalize_arxiv_id(address),
      .abstract_text = extract_xml_tag_text(entry, "summary"),
      .url = non_blank(address),
      .source = "arxiv",
      .entry_type = "misc",
      .publication_type = "preprint",
  };
  for (std::string_view author : blocks_between(entry, "<author>", "</author>")) {
    if (auto name = non_blank(extract_xml_tag_text(author, "name"))) paper.authors.push_back(std::move(*name));
  }
  // The normalized title stands in when no arXiv identifier could be read, so the record still has
  // something to be told apart by.
  paper.id = "arxiv:" + paper.arxiv_id.value_or(paper::normalize_title_key(paper.title));
  paper.pdf_url = pdf_link(entry, paper.arxiv_id);
  return finish_paper(std::move(paper));
}

// Sends at most three requests, waiting one second and then two after a 429 or 503. Any other
// unsuccessful status fails at once in require_success.
std::string fetch_feed(const LiteratureClient& client, const std::string& url) {
  const FailureTexts texts = FailureTexts::of("arXiv");
  for (size_t retries = 0;; ++retries) {
    // Taken again before every retry, so that repeated requests keep to the shared arXiv pacing as
    // well.
    client.await_arxiv_turn();
    HttpResponse response = attempt(texts.send, [&] { return client.send(client.prepare(url)); });
    const bool is_busy = response.status() == 429 || response.status() == 503;
    // The retry count is also the index into the waits. Stopping when it equals their number keeps
    // the index in range and hands the last busy reply to require_success.
    if (!is_busy || retries == std::size(kBackoffs)) {
      require_success(response, texts);
      return attempt("arXiv 读取失败: ", [&] { return read_body_text(response); });
    }
    client.sleep(kBackoffs[retries]);
  }
}

// The years are checked here, after the reply, and are not part of the request. A limit of 20 with
// 5 entries in range therefore yields 5 papers, not 20.
paper::Papers run_query(const LiteratureClient& client, std::string_view search_query, const SourceQuery& query) {
  const std::string feed = fetch_feed(
      client, service_url(deployment::kArxivApiHost,
                          "/api/query?search_query={}&start=0&max_results={}&sortBy=relevance&sortOrder=descending",
                          percent_encode(search_query), query.limit));
  auto entries = blocks_between(feed, "<entry>", "</entry>");
  keep_first(entries, kMaxRecordsPerReply);
  paper::Papers papers;
  for (std::string_view entry : entries) {
    if (auto paper = parse_entry(entry); paper && query.years.admits(paper->year)) papers.push_back(std::move(*paper));
  }
  return papers;
}

}  // namespace

// The looser query runs only when the strict one leaves no paper after the year check. A failure
// of the strict query reaches the caller, while a failure of the looser one just leaves the result
// empty.
paper::Papers search_arxiv(const LiteratureClient& client, const SourceQuery& query) {
  const ArxivQueries queries = build_arxiv_queries(query.text);
  paper::Papers papers = run_query(client, queries.all_terms, query);
  if (!papers.empty() || !queries.any_long_term) return papers;
  return if_possible([&] { return run_query(client, *queries.any_long_term, query); }).value_or(paper::Papers());
}

}  // namespace orvanta::literature
