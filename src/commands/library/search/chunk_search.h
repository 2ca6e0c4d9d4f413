// Finds the chunks that best answer a query. Keyword matches and the nearest vectors are fused by reciprocal rank; too
// few of those are topped up with substring matches; and with no hit at all, the papers' opening chunks stand in.
#pragma once

#include "commands/library/store/vectors.h"

namespace orvanta::library {

struct ChunkSearchHit {
  int64_t chunk_id = 0;
  std::string paper_id;
  std::string paper_title;
  std::vector<std::string> authors;
  std::optional<int32_t> year;
  std::optional<std::string> doi;
  int32_t page_num = 0;
  /// The whole chunk.
  std::string snippet;
  /// Comparable only among hits that were found the same way.
  double score = 0;
};
ORVANTA_RECORD(ChunkSearchHit, snake_case, chunk_id, paper_id, paper_title, authors, year, doi, page_num, snippet,
               score)

struct ChunkQuery {
  std::string text;
  /// Absent searches the whole library; an empty list finds nothing.
  std::optional<std::vector<std::string>> paper_ids;
  /// Brought into the range 1 to 50.
  size_t top_k = 10;
  /// Ignored unless it is finite and as long as the stored vectors.
  Embedding embedding;
};

/// The best hit first.
std::vector<ChunkSearchHit> search_library_chunks(LibraryState& library, const ChunkQuery& query);

std::vector<ChunkSearchHit> library_search_chunks(LibraryState& library, std::string query,
                                                  std::optional<std::vector<std::string>> paper_ids,
                                                  std::optional<size_t> top_k,
                                                  const std::optional<std::vector<double>>& query_embedding);

}  // namespace orvanta::library
