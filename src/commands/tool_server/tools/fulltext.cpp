/*
 * Answers a full-text request from the project's library if it can, and from online sources
 * otherwise. fetch_paper_fulltext builds the request and tries read_from_library, which finds the
 * paper within the call's scope, searches its chunks and cuts them to the character budget. If
 * there is no scope, no matching paper or no hit, it returns nothing and read_online takes over.
 * Both ways give the text along with excerpts that carry evidence links, though their other fields
 * differ.
 */
#include "commands/literature/fulltext/fulltext.h"

#include "base/text.h"
#include "commands/agent_settings/store.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/paper/identifiers.h"
#include "commands/tool_server/tools/evidence.h"
#include "commands/tool_server/tools/library_scope.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

using library::LibraryPaper;
using literature::FulltextRequest;
using literature::FulltextResult;

// Stands in for a missing query, so that the chunk search still has words to look for.
constexpr char kDefaultQuery[] = "method experiment results ablation limitations";
constexpr size_t kMaxQueryChars = 250;
constexpr CountRule kMaxChars{.fallback = 12'000, .min = 2'000, .max = 28'000};
constexpr size_t kMaxLocalChunks = 14;
constexpr size_t kShortestExcerptChars = 35;
constexpr size_t kAbstractExcerptChars = 1600;

/// Only the strongest identifier given is compared, so a DOI that differs is never overruled by a title.
std::optional<LibraryPaper> find_local_paper(const std::vector<LibraryPaper>& papers, const FulltextRequest& wanted) {
  // A DOI that normalizes to nothing counts as not given and leaves the choice to the arXiv id or
  // the title.
  const auto doi = paper::normalize_doi(wanted.doi.value_or(""));
  const std::string title_key = paper::normalize_title_key(wanted.title.value_or(""));
  // The first match wins; as the papers come most recently changed first, that is the latest
  // changed of any duplicates.
  const auto found = std::ranges::find_if(papers, [&](const LibraryPaper& paper) {
    if (doi) return paper::normalize_doi(paper.doi.value_or("")) == doi;
    if (wanted.arxiv_id) return equals_ignore_ascii_case(paper.arxiv_id.value_or(""), *wanted.arxiv_id);
    // Without the check for an empty key, a request with no usable title would match a paper whose
    // own title normalizes to nothing.
    return !title_key.empty() && paper::normalize_title_key(paper.title) == title_key;
  });
  if (found == papers.end()) return std::nullopt;
  return *found;
}

Json local_answer(const LibraryPaper& paper, const std::vector<library::ChunkSearchHit>& hits, size_t max_chars) {
  std::vector<std::string> pieces;
  Json excerpts = Json::array();
  size_t used = 0;
  for (const library::ChunkSearchHit& hit : hits) {
    // Each excerpt gets at most what is left of the budget, so the subtraction cannot go below
    // zero. With 2,000 characters and snippets of 1,500 and 900, the second is cut to 500; later
    // ones are cut to nothing and skipped as blank.
    const std::string_view excerpt = first_chars(hit.snippet, max_chars - used);
    if (is_blank(excerpt)) continue;
    used += char_count(excerpt);
    // The page mark and the blank lines between pieces are not counted in used, so the joined text
    // is somewhat longer than char_count says.
    pieces.push_back(fmt::format("[p.{}] {}", hit.page_num, excerpt));
    excerpts.push_back(Json::object({{"paper_id", paper.id},
                                     {"page", hit.page_num},
                                     {"excerpt", excerpt},
                                     {"evidence_link", pdf_excerpt_evidence_link(paper.id, hit.page_num, excerpt)}}));
  }
  return Json::object({{"source", "local_library_pdf_chunks"},
                       {"fulltext_available", true},
                       {"paper_id", paper.id},
                       {"title", paper.title},
                       {"doi", paper.doi},
                       {"arxiv_id", paper.arxiv_id},
                       {"text", join(pieces, "\n\n")},
                       {"char_count", used},
                       {"excerpts", excerpts}});
}

/// Whatever goes wrong here only sends the call online.
std::optional<Json> read_from_library(const ToolCall& call, const std::vector<std::string>& scope,
                                      const FulltextRequest& request) try {
  // An empty scope is settled first, which spares loading the library's papers.
  const auto paper = scope.empty() ? std::nullopt : find_local_paper(papers_in_scope(call, scope), request);
  if (!paper) return std::nullopt;
  // The search is narrowed to the one paper found, so that no other paper's passages can enter the
  // answer.
  const library::ChunkQuery query{*request.query, std::vector{paper->id}, kMaxLocalChunks,
                                  embed_library_query(call, *request.query)};
  const auto hits = library::search_library_chunks(call.app.state<library::LibraryState>(), query);
  if (hits.empty()) return std::nullopt;
  return local_answer(*paper, hits, *request.max_chars);
} catch (const Cancelled&) {
  // Cancellation is the exception: it must go on to the caller, or a stopped call would start to
  // read online.
  throw;
} catch (const Error&) {
  return std::nullopt;
}

// Short table rows are kept for their figures: "Adam | 0.91" has only 11 characters but qualifies
// by its separator and digit, while the header "Method | Score" has no digit and is dropped.
bool is_worth_quoting(std::string_view line) {
  const bool is_table_row = contains(line, " | ") && std::ranges::any_of(line, is_ascii_digit);
  return is_table_row || char_count(line) >= kShortestExcerptChars;
}

// The anchor list runs parallel to the lines of the text, so line must be an index into the uncut
// split. With no anchor, or a source address that does not parse, the source address is returned
// as it is.
std::optional<std::string> address_of_line(const FulltextResult& fulltext, size_t line) {
  const auto anchor = line < fulltext.line_anchors.size() ? fulltext.line_anchors[line] : std::nullopt;
  const auto page = Url::try_parse(fulltext.source_url.value_or(""));
  if (!anchor || !page) return fulltext.source_url;
  // A fragment already in the address is replaced: one ending in #S1 ends in #S2 for a line
  // anchored at S2.
  return fmt::format("{}#{}", split(page->text, "#").front(), percent_encode(*anchor, ":/"));
}

Json fulltext_excerpts(const FulltextResult& fulltext) {
  Json excerpts = Json::array();
  std::string_view section;
  const auto lines = split(fulltext.text, "\n");
  // Blank lines and headings are counted too, since number is also used to look up the line's
  // anchor.
  for (size_t number = 0; number < lines.size(); ++number) {
    const std::string_view line = trim(lines[number]);
    // A heading is not quoted itself but names the section of the lines below it, up to the next
    // heading; lines before the first one have an empty section.
    if (const auto heading = strip_prefix(line, literature::kHeadingMark)) {
      section = *heading;
    } else if (is_worth_quoting(line)) {
      excerpts.push_back(
          Json::object({{"excerpt", line},
                        {"kind", equals_ignore_ascii_case(section, "abstract") ? "abstract" : "fulltext"},
                        {"section", section},
                        {"source_url", address_of_line(fulltext, number)},
                        {"evidence_link", evidence_id({fulltext.source, fulltext.title, section, line})}}));
    }
  }
  return excerpts;
}

Json abstract_excerpt(const FulltextResult& fulltext) {
  // The text may open with a note. Only what follows the "Abstract:" line is quoted; without that
  // line, the quote is taken from the start of the text.
  const auto note_and_abstract = split_once(fulltext.text, "\n\nAbstract:\n");
  const std::string_view abstract = note_and_abstract ? note_and_abstract->second : fulltext.text;
  const std::string_view excerpt = first_chars(abstract, kAbstractExcerptChars);
  return Json::object({{"excerpt", excerpt},
                       {"kind", "abstract"},
                       {"source_url", fulltext.source_url},
                       {"evidence_link", evidence_id({"abstract", fulltext.title, excerpt})}});
}

Json read_online(const ToolCall& call, FulltextRequest request) {
  // The settings are read only on this path, so a call answered from the library does not depend
  // on them.
  request.s2_api_key = agent_settings::load_mcp_settings().s2_api_key;
  const FulltextResult fulltext =
      literature::fetch_fulltext_sections(call.app.state<literature::LiteratureState>(), request);
  // Without full text the answer has exactly one excerpt, marked as an abstract, so the agent can
  // tell it from a quoted passage.
  const Json excerpts =
      fulltext.fulltext_available ? fulltext_excerpts(fulltext) : Json::array({abstract_excerpt(fulltext)});
  return Json::object({{"source", fulltext.source},
                       {"fulltext_available", fulltext.fulltext_available},
                       {"title", fulltext.title},
                       {"doi", request.doi},
                       {"arxiv_id", request.arxiv_id},
                       {"url", fulltext.source_url},
                       {"sections_preview", fulltext.sections_preview},
                       {"text", fulltext.text},
                       {"char_count", fulltext.char_count},
                       {"truncated", fulltext.truncated},
                       {"excerpts", excerpts}});
}

}  // namespace

std::string fetch_paper_fulltext(const ToolCall& call) {
  const ToolArguments& args = call.args;
  // Sets query and max_chars whatever the agent sent; read_from_library dereferences both without
  // checking.
  const FulltextRequest request{
      .max_chars = args.count("max_chars", kMaxChars),
      .title = args.text("title"),
      .doi = args.text("doi"),
      .arxiv_id = args.text("arxiv_id"),
      .query = std::string(first_chars(args.text("query").value_or(kDefaultQuery), kMaxQueryChars))};
  if (!request.title && !request.doi && !request.arxiv_id) fail("请至少提供 title、doi 或 arxiv_id 之一");
  // The scope is resolved outside read_from_library and its catch, so an unknown project fails the
  // call instead of sending it online.
  const auto local = read_from_library(call, resolve_project_paper_scope(call), request);
  return (local ? *local : read_online(call, request)).dump_pretty();
}

}  // namespace orvanta::tool_server
