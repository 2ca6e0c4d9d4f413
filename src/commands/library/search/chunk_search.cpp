/*
 * Answers a query in stages, each used only if the one before left room. The query's words and its
 * embedding each give a ranking, which are merged into one list; a Selection takes the best of it
 * without near-duplicates, then tops itself up from a plain substring search. Only if nothing at
 * all was taken are the opening chunks read. Every statement returns the five columns of
 * Candidate, and the paper's details are added at the end.
 */
#include "commands/library/search/chunk_search.h"

#include <set>

#include "base/text.h"
#include "commands/library/search/query_terms.h"
#include "commands/library/store/papers.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxHits = 50;
// More rows are fetched than wanted, since duplicates drop out later. For 10 hits that is 40 rows;
// for 3 it is 12, which the ranked search raises to 20.
constexpr size_t kCandidatesPerHit = 4;
constexpr size_t kMinRankedCandidates = 20;
// Dampens the lead of the first ranks: rank 1 adds 1/61 and rank 2 adds 1/62.
constexpr double kFusionConstant = 60;
// Keeps the score of a keyword match above zero, however common its words are.
constexpr double kMinKeywordScore = 0.0001;
constexpr size_t kDuplicateKeyChars = 60;

// In each statement the first gap takes the paper filter, ?1 is that filter's list and ?2 the most rows wanted.
// CROSS JOIN keeps the index outermost; probed once for each chunk, it would rank all its matches every time.

constexpr char kKeywordMatches[] = R"(
  SELECT c.id, c.paper_id, c.page_num, c.content, -bm25(paper_chunks_fts) AS score
  FROM paper_chunks_fts CROSS JOIN paper_chunks c ON c.id = paper_chunks_fts.rowid
  WHERE {} AND paper_chunks_fts MATCH ?3
  ORDER BY score DESC LIMIT ?2)";

// The paper filter sits inside the nearest-neighbour query, so the k rows are counted among the
// wanted papers and not thinned out afterwards. The last column is a distance, where smaller is
// better; it lands in Candidate's score, but fusion uses only the order and overwrites it.
constexpr char kNearestVectors[] = R"(
  WITH nearest AS MATERIALIZED (
    SELECT chunk_id, distance FROM paper_chunk_vecs c WHERE {} AND embedding MATCH ?3 AND k = ?2
  )
  SELECT c.id, c.paper_id, c.page_num, c.content, nearest.distance
  FROM nearest CROSS JOIN paper_chunks c ON c.id = nearest.chunk_id
  ORDER BY nearest.distance ASC LIMIT ?2)";

// The 0 holds the place of the score until substring_matches has counted the terms.
constexpr char kSubstringMatches[] = R"(
  SELECT id, paper_id, page_num, content, 0 FROM paper_chunks c WHERE {} AND ({}) ORDER BY id ASC LIMIT ?2)";

constexpr char kOpeningChunks[] = R"(
  SELECT id, paper_id, page_num, content, 0.1 FROM paper_chunks c WHERE {}
  ORDER BY page_num ASC, chunk_index ASC LIMIT ?2)";

struct Candidate {
  int64_t chunk_id;
  std::string paper_id;
  int32_t page_num;
  std::string content;
  double score;
};
ORVANTA_RECORD(Candidate, snake_case, chunk_id, paper_id, page_num, content, score)

using Candidates = std::vector<Candidate>;

/// The papers to search in.
struct Scope {
  std::optional<TextList> paper_ids;

  // Without a list the condition is TRUE and ?1 goes unused, yet it is still bound, so the other
  // parameters keep their numbers.
  std::string_view filter() const { return paper_ids ? "c.paper_id IN (SELECT value FROM json_each(?1))" : "TRUE"; }
};

Scope scope_of(const ChunkQuery& query) {
  // Absent and empty must stay apart. A list of nothing but blank ids becomes an empty list, which
  // finds nothing, and not an absent one, which would search everything.
  if (!query.paper_ids) return {};
  TextList ids;
  for (const std::string& id : *query.paper_ids) {
    if (!is_blank(id)) ids.push_back(trimmed(id));
  }
  return {std::move(ids)};
}

void sort_best_first(Candidates& candidates) {
  // Equal scores fall back on the chunk id, which makes the order repeatable.
  std::ranges::sort(candidates, {}, [](const Candidate& one) { return std::pair(-one.score, one.chunk_id); });
}

Candidates keyword_matches(Connection& db, const Scope& scope, const TextList& terms, size_t limit) {
  if (terms.empty()) return {};
  auto matches = db.query_or_nothing<Candidate>(fmt::format(kKeywordMatches, scope.filter()), scope.paper_ids, limit,
                                                match_expression(terms));
  for (Candidate& match : matches) match.score = std::max(match.score, kMinKeywordScore);
  return matches;
}

Candidates nearest_vectors(Connection& db, const Scope& scope, const Embedding& embedding, size_t limit) {
  // An embedding that is missing, not finite or of another length than the table's yields no
  // vectors, and the search goes on with keywords alone.
  if (embedding.empty() || !is_finite(embedding) || !vec_table_fits(db, embedding.size())) return {};
  return db.query_or_nothing<Candidate>(fmt::format(kNearestVectors, scope.filter()), scope.paper_ids, limit,
                                        embedding_blob(embedding));
}

// Adds up 1 / (60 + rank) over both rankings, as bm25 scores and distances share no scale. With
// keywords A, B and vectors B, C, B gets 1/62 + 1/61 = 0.0325, A 1/61 = 0.0164 and C 1/62 =
// 0.0161, so the order is B, A, C.
Candidates fuse_by_reciprocal_rank(const Candidates& keywords, const Candidates& vectors) {
  Candidates fused;
  for (const Candidates* ranking : {&keywords, &vectors}) {
    double rank = 0;
    for (const Candidate& candidate : *ranking) {
      auto entry = std::ranges::find(fused, candidate.chunk_id, &Candidate::chunk_id);
      if (entry == fused.end()) {
        entry = fused.insert(entry, candidate);
        // The copied score belongs to its own ranking and must not leak into the sum.
        entry->score = 0;
      }
      entry->score += 1 / (kFusionConstant + ++rank);
    }
  }
  sort_best_first(fused);
  return fused;
}

Candidates ranked_matches(Connection& db, const Scope& scope, const TextList& terms, const Embedding& embedding,
                          size_t limit) {
  Candidates keywords = keyword_matches(db, scope, terms, limit);
  const Candidates vectors = nearest_vectors(db, scope, embedding, limit);
  // Without vectors the keyword ranking is returned as it is, with its bm25 scores instead of
  // reciprocal ranks.
  if (vectors.empty()) return keywords;
  return fuse_by_reciprocal_rank(keywords, vectors);
}

// Escapes the wildcards of LIKE so that they match themselves: 5%_a becomes %5\%\_a%.
std::string like_pattern(std::string_view term) {
  std::string pattern = "%";
  for (const char c : term) {
    if (contains("%_\\", c)) pattern += '\\';
    pattern += c;
  }
  return pattern + '%';
}

/// Scored by how many of the terms they hold.
Candidates substring_matches(Connection& db, const Scope& scope, TextList terms, size_t limit) {
  TextList patterns;
  TextList conditions;
  for (std::string& term : terms) {
    term = to_lower(term);
    patterns.push_back(like_pattern(term));
    // ?1 and ?2 are taken by the paper list and the limit. The pattern is already added here, so
    // the first one gets ?3.
    conditions.push_back(fmt::format("content LIKE ?{} ESCAPE '\\'", 2 + patterns.size()));
  }
  auto matches = db.query_readable<Candidate>(fmt::format(kSubstringMatches, scope.filter(), join(conditions, " OR ")),
                                              scope.paper_ids, limit, Spread{patterns});
  for (Candidate& match : matches) {
    const std::string content = to_lower(match.content);
    // A term counts once, however often the chunk repeats it.
    match.score = std::ranges::count_if(terms, [&](const std::string& term) { return contains(content, term); });
  }
  std::erase_if(matches, [](const Candidate& match) { return match.score == 0; });
  sort_best_first(matches);
  return matches;
}

/// The hits so far. Chunks of one page that begin alike count as one.
class Selection {
 public:
  explicit Selection(size_t wanted) : wanted_(wanted) {}

  void take_from(Candidates candidates) {
    for (Candidate& one : candidates) {
      if (is_full()) return;
      // The key is remembered across calls, so a chunk that the substring search finds again is
      // not taken twice.
      const bool is_new =
          keys_.emplace(one.paper_id, one.page_num, first_chars(one.content, kDuplicateKeyChars)).second;
      if (is_new) taken_.push_back(std::move(one));
    }
  }

  bool is_full() const { return taken_.size() == wanted_; }
  const Candidates& taken() const { return taken_; }

 private:
  size_t wanted_;
  Candidates taken_;
  std::set<std::tuple<std::string, int32_t, std::string>> keys_;
};

Candidates hybrid_chunk_search(Connection& db, const Scope& scope, const ChunkQuery& query) {
  const TextList terms = query_terms(query.text);
  // At least 1, so a fresh Selection is never full from the start.
  const size_t wanted = std::clamp<size_t>(query.top_k, 1, kMaxHits);
  const size_t limit = kCandidatesPerHit * wanted;

  Selection selection(wanted);
  selection.take_from(ranked_matches(db, scope, terms, query.embedding, std::max(limit, kMinRankedCandidates)));
  // A query without usable terms, such as bare punctuation, has nothing to look for here.
  if (!selection.is_full() && !terms.empty()) selection.take_from(substring_matches(db, scope, terms, limit));
  if (!selection.taken().empty()) return selection.taken();
  return db.query_readable<Candidate>(fmt::format(kOpeningChunks, scope.filter()), scope.paper_ids, wanted);
}

}  // namespace

std::vector<ChunkSearchHit> search_library_chunks(LibraryState& library, const ChunkQuery& query) {
  const Scope scope = scope_of(query);
  // Returns before a reader is taken; going on would end in the fallback, which has no rows to
  // offer for an empty list.
  if (scope.paper_ids && scope.paper_ids->empty()) return {};
  const Lease db = library.reader();
  std::vector<ChunkSearchHit> hits;
  for (const Candidate& chunk : hybrid_chunk_search(*db, scope, query)) {
    // A paper may have been deleted since its chunk was read.
    if (const auto paper = load_paper_by_id(*db, chunk.paper_id)) {
      hits.push_back({chunk.chunk_id, paper->id, paper->title, paper->authors, paper->year, paper->doi, chunk.page_num,
                      chunk.content, chunk.score});
    }
  }
  return hits;
}

std::vector<ChunkSearchHit> library_search_chunks(LibraryState& library, std::string query,
                                                  std::optional<std::vector<std::string>> paper_ids,
                                                  std::optional<size_t> top_k,
                                                  const std::optional<std::vector<double>>& query_embedding) {
  ChunkQuery request{std::move(query), std::move(paper_ids)};
  if (top_k) request.top_k = *top_k;
  if (query_embedding) request.embedding = narrow_to_embedding(*query_embedding);
  return search_library_chunks(library, request);
}

}  // namespace orvanta::library
