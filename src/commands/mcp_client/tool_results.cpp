/*
 * Reads each text block of a tool's answer as JSON and sorts it into papers, per-source counts or
 * plain text. collect() recognises the shape of a block, collect_papers() walks its values and
 * paper_from_mcp_value() builds one record, refusing a value without a title. A block that yields
 * nothing recognisable is kept as text. Merging comes last, after the papers of all blocks have
 * been gathered in one list.
 */
#include "commands/mcp_client/tool_results.h"

#include "base/clock.h"
#include "commands/literature/sources/records.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/references.h"

namespace orvanta::mcp_client {
namespace {

using namespace literature;
using namespace paper;

constexpr std::string_view kUnnamedSource = "mcp";
constexpr std::string_view kSeveralSources = "papers";

constexpr std::pair<std::string_view, std::string_view> kVenueOfSource[] = {
    {"pmc", "PubMed / Life Sciences"},
    {"pubmed", "PubMed / Life Sciences"},
    {"europepmc", "PubMed / Life Sciences"},
    {"dblp", "DBLP CS"},
    {"arxiv", "arXiv"},
    {"biorxiv", "bioRxiv"},
    {"medrxiv", "medRxiv"},
    {"google_scholar", "Google Scholar"},
};

std::vector<std::string> author_names(const Json& authors) {
  // One string is split at its semicolons, so "A. Lee; B. Chen" gives two names; an array is read
  // entry by entry.
  std::vector<std::string> names = split_trimmed(authors.text(), ";");
  for (const Json& author : authors.items()) {
    if (auto name = text_of(author)) names.push_back(std::move(*name));
  }
  return names;
}

/// The server fills in dates that it does not know, so only plausible ones count.
std::optional<int32_t> publication_year(const Json& value) {
  // The date is tried before the plain year. A published year of 1800 is refused and the year
  // field gets its turn; an empty optional compares below 1900 and fails the same way. Next year
  // is allowed.
  for (const auto year : {leading_year(value["published_date"].text()), int32_of(value["year"])}) {
    if (year >= 1900 && year <= current_year() + 1) return year;
  }
  return std::nullopt;
}

std::string source_of(const Json& value) {
  const std::string source = ascii_lower(trim(value["source"].is_string() ? value["source"].text() : kUnnamedSource));
  return source == "semantic" ? "semantic_scholar" : source;
}

std::string venue_of(const Json& value, std::string_view source) {
  if (auto venue = text_of(value["venue"])) return *venue;
  // The source decides when the value names no venue; for a source outside the table the first
  // category serves, as "cs.LG" from "cs.LG; cs.AI".
  return trimmed(look_up(kVenueOfSource, source).value_or(split(value["categories"].text(), ";").front()));
}

std::optional<NerithPaper> paper_from_mcp_value(const Json& value) {
  NerithPaper paper{
      .title = collapse_whitespace(value["title"].text()),
      .authors = author_names(value["authors"]),
      .year = publication_year(value),
      .doi = normalize_doi(value["doi"].text()),
      .abstract_text = collapse_whitespace(value["abstract"].text()),
      .citation_count = std::max(int32_of(value["citations"]).value_or(0), 0),
      .pdf_url = text_of(value["pdf_url"]),
      .source = source_of(value),
  };
  // The title is the test of whether a value is a paper at all; collect() relies on it to tell a
  // single paper from other objects.
  if (paper.title.empty()) return std::nullopt;
  const auto key = text_of(value["paper_id"]);
  // For arXiv's own records the id comes from paper_id, or from the address when that is missing.
  // Records of other sources can only get one through their DOI.
  paper.arxiv_id =
      paper.source == "arxiv" ? normalize_arxiv_id(key.value_or(value["url"].text())) : arxiv_id_of_doi(paper.doi);
  if (!paper.pdf_url && paper.arxiv_id) paper.pdf_url = arxiv_link("pdf", *paper.arxiv_id + ".pdf");
  paper.url = url_or_doi_link(text_of(value["url"]), paper);
  paper.venue = venue_of(value, paper.source);
  // An arXiv id takes precedence over the source's own key, so a preprint reported by another
  // source also gets the "arxiv:" prefix. The helpers here read `paper`, so its DOI and arXiv id
  // must be set before them.
  paper.id = paper.arxiv_id ? record_id(paper, "arxiv:", paper.arxiv_id) : record_id(paper, paper.source + ":", key);
  fill_paper_references(paper);
  return paper;
}

/// Returns how many of the values were papers. Those that name no source get `label`.
size_t collect_papers(Papers& papers, std::span<const Json> values, std::string_view label) {
  const size_t before = papers.size();
  for (const Json& value : values) {
    auto paper = paper_from_mcp_value(value);
    if (!paper) continue;
    // With "search_arxiv", a value that names no source is credited to "arxiv". "papers" stands
    // for several sources, so it is not used as one.
    if (paper->source == kUnnamedSource && label != kSeveralSources) paper->source = label;
    papers.push_back(std::move(*paper));
  }
  return papers.size() - before;
}

/// False when `value` is none of a list of papers, a report on several sources and a single paper.
bool collect(McpPaperSearchResult& found, const Json& value, std::string_view label) {
  // An empty array counts as understood too, so "[]" does not turn up in text_output.
  if (value.is_array()) {
    collect_papers(found.papers, value.items(), label);
    return true;
  }
  // The value is passed as a list of one; without a title it adds nothing and the answer is false.
  if (!value["papers"].is_array()) return collect_papers(found.papers, {&value, 1}, label) > 0;
  collect_papers(found.papers, value["papers"].items(), kSeveralSources);
  for (const auto& [source, count] : value["source_results"].members()) {
    found.source_stats.push_back({source, count.as_uint().value_or(0), value["errors"][source].as_string()});
  }
  return true;
}

}  // namespace

McpPaperSearchResult read_tool_result(std::string_view tool_name, const Json& result) {
  const std::string_view label = strip_prefix(tool_name, "search_").value_or(kUnnamedSource);
  McpPaperSearchResult found;
  std::vector<std::string_view> other_texts;
  for (const Json& content : result["content"].items()) {
    const std::string_view text = trim(content["text"].text());
    if (!text.empty() && !collect(found, Json::try_parse(text).value_or(Json()), label)) other_texts.push_back(text);
  }
  // Merged before counting, so the count below is that of the merged list.
  found.papers = merge_paper_results(std::move(found.papers));
  // A tool for one source reports no counts itself, so one is made up from the papers: three from
  // "search_arxiv" give {"arxiv", 3}.
  if (found.source_stats.empty() && !found.papers.empty() && label != kSeveralSources) {
    found.source_stats.push_back({std::string(label), found.papers.size()});
  }
  found.text_output = join(other_texts, "\n\n");
  return found;
}

}  // namespace orvanta::mcp_client
