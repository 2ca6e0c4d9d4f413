/*
 * Searches a project's papers in two ways and returns both results. The chunk search finds
 * passages in their PDFs; these become the excerpts and also raise the score of the papers they
 * come from. Then the papers in scope are scored by the query's terms against their title,
 * identifiers, tags, authors and abstract, and the best are described. The chunk search has to run
 * first, because the scoring needs its hits.
 */
#include <set>

#include "base/text.h"
#include "commands/paper/references.h"
#include "commands/tool_server/tools/evidence.h"
#include "commands/tool_server/tools/library_scope.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

using library::ChunkSearchHit;
using library::LibraryPaper;

constexpr CountRule kTopK{.fallback = 8, .min = 1, .max = 20};
constexpr size_t kMaxMatchedPapers = 15;
constexpr size_t kAbstractChars = 1200;
constexpr size_t kExcerptChars = 700;
// Outweighs two terms found in the title, which give 8.
constexpr size_t kWholeQueryPoints = 10;
// Added once per paper, however many hits it has; it lists a paper even when its own fields hold
// none of the terms.
constexpr size_t kChunkHitPoints = 6;
constexpr std::string_view kStopWords[] = {"the", "and", "for", "with", "from", "into", "using", "via", "based", "of",
                                           "in",  "on",  "to",  "by",   "an",   "as",   "is",    "are", "or",    "at"};

/// Words of two bytes or more that are no stop words, and every pair of adjacent ideographs.
std::set<std::string> extract_query_terms(std::string_view query) {
  std::set<std::string> terms;
  std::string word;
  char32_t previous = ' ';
  // The added space closes the last word. "U-Net for 图像分割" gives u-net, 图像, 像分 and 分割: the hyphen
  // stays inside a word, and "for" is a stop word.
  for (char32_t c : to_chars(to_lower(query) + ' ')) {
    if (!paper::is_cjk(c) && (is_alphanumeric(c) || c == '-')) {
      append_char(word, c);
    } else {
      if (word.size() >= 2 && !is_one_of(word, kStopWords)) terms.insert(word);
      word.clear();
    }
    if (paper::is_cjk(previous) && paper::is_cjk(c)) terms.insert(from_chars(std::u32string{previous, c}));
    // Updated for each character, so a space or a Latin letter between two ideographs keeps them
    // from forming a pair.
    previous = c;
  }
  return terms;
}

/// A term counts once, in the first field that holds it.
size_t score_library_paper(const LibraryPaper& paper, std::string_view lower_query,
                           const std::set<std::string>& terms) {
  const std::string title = to_lower(paper.title);
  const std::string identifiers = to_lower(paper.doi.value_or("") + ' ' + paper.arxiv_id.value_or(""));
  // Ordered by falling weight, so the first field that holds a term is also the one that gives it
  // the most points.
  const std::pair<std::string, size_t> fields[] = {{title, 4},
                                                   {identifiers, 3},
                                                   {to_lower(join(paper.tags, " ")), 3},
                                                   {to_lower(join(paper.authors, " ")), 2},
                                                   {to_lower(paper.abstract_text), 1}};
  const bool has_whole_query = contains(title, lower_query) || contains(identifiers, lower_query);
  // The length is in bytes: "rna" is too short for the bonus, while the two ideographs of 图像 take
  // six bytes and can earn it.
  size_t score = lower_query.size() > 3 && has_whole_query ? kWholeQueryPoints : 0;
  for (const std::string& term : terms) {
    // Matches parts of words, so "net" is found in "network". For "graph neural", a paper titled
    // "Graph Networks" whose abstract has "neural" scores 4 + 1 = 5, or 11 with a chunk hit.
    const auto field = std::ranges::find_if(fields, [&](const auto& field) { return contains(field.first, term); });
    if (field != std::end(fields)) score += field->second;
  }
  return score;
}

Json describe_library_paper(const LibraryPaper& paper) {
  return describe_paper(paper, paper.source_url, first_chars(paper.abstract_text, kAbstractChars), "local-search");
}

Json best_matching_papers(const std::vector<LibraryPaper>& papers, std::string_view query,
                          const std::vector<ChunkSearchHit>& hits) {
  struct Scored {
    size_t score;
    // Points into the caller's papers, which must stay unchanged until the entries have been
    // described.
    const LibraryPaper* paper;
  };
  const auto terms = extract_query_terms(query);
  const std::string lower_query = ascii_lower(query);
  std::vector<Scored> scored;
  for (const LibraryPaper& paper : papers) {
    const bool has_hit = std::ranges::find(hits, paper.id, &ChunkSearchHit::paper_id) != hits.end();
    const size_t score = score_library_paper(paper, lower_query, terms) + (has_hit ? kChunkHitPoints : 0);
    if (score > 0) scored.push_back({score, &paper});
  }
  // Highest score first, then the newest year; a missing year counts as 0 and comes last among
  // equals. The stable sort leaves full ties in the order of the library query.
  std::ranges::stable_sort(scored, std::greater{},
                           [](const Scored& entry) { return std::pair(entry.score, entry.paper->year.value_or(0)); });
  keep_first(scored, kMaxMatchedPapers);
  Json described = Json::array();
  for (const Scored& entry : scored) described.push_back(describe_library_paper(*entry.paper));
  return described;
}

Json describe_excerpts(const std::vector<ChunkSearchHit>& hits) {
  Json excerpts = Json::array();
  for (const ChunkSearchHit& hit : hits) {
    // The link is made from the cut text, so it stands for exactly the excerpt that the agent
    // sees.
    const std::string_view excerpt = first_chars(hit.snippet, kExcerptChars);
    excerpts.push_back(
        Json::object({{"paper_id", hit.paper_id},
                      {"paper_title", hit.paper_title},
                      {"page", hit.page_num},
                      {"excerpt", excerpt},
                      {"score", hit.score},
                      {"evidence_link", pdf_excerpt_evidence_link(hit.paper_id, hit.page_num, excerpt)}}));
  }
  return excerpts;
}

// The total counts the papers passed in, which are those in scope and not the whole library.
Json search_answer(const std::string& query, const std::vector<LibraryPaper>& papers,
                   const std::vector<ChunkSearchHit>& hits) {
  return Json::object({{"query", query},
                       {"total_library_papers", papers.size()},
                       {"matched_papers", best_matching_papers(papers, query, hits)},
                       {"excerpts", describe_excerpts(hits)}});
}

}  // namespace

std::string search_local_library(const ToolCall& call) {
  const std::string query = call.args.required_text("query");
  const auto scope = resolve_project_paper_scope(call);
  // Without papers in scope nothing is searched, so this answer has empty lists and no
  // retrieval_mode.
  if (scope.empty()) return search_answer(query, {}, {}).dump();

  const library::ChunkQuery chunks{query, scope, call.args.count("top_k", kTopK), embed_library_query(call, query)};
  const auto hits = library::search_library_chunks(call.app.state<library::LibraryState>(), chunks);
  Json answer = search_answer(query, papers_in_scope(call, scope), hits);
  // An empty vector means the query could not be embedded or the library has no vectors, so only
  // keywords were used.
  answer.set("retrieval_mode", chunks.embedding.empty() ? "fts5_bm25" : "hybrid_fts5_vector");
  return answer.dump_pretty();
}

}  // namespace orvanta::tool_server
