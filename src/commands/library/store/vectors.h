// Chunk embeddings. Every one is kept as it came; those of the latest dimension are also in the vector table, which
// exists once the first have been stored and is rebuilt when the embedding model changes.
#pragma once

#include <span>

#include "commands/library/store/database.h"

namespace orvanta::library {

using Embedding = std::vector<float>;

/// The most that the vector extension takes.
inline constexpr size_t kMaxVectorDimension = 8192;

/// A number too large for 32 bits becomes infinite.
Embedding narrow_to_embedding(const std::vector<double>& numbers);
bool is_finite(const Embedding& embedding);
Bytes embedding_blob(const Embedding& embedding);

/// Whether the vector table exists and holds vectors of this length.
bool vec_table_fits(Connection& db, size_t dimension);

/// Stores one embedding for each chunk. They have one length, and there is at least one. Needs a transaction.
void sync_chunk_vectors(Connection& db, const std::string& paper_id, std::span<const int64_t> chunk_ids,
                        std::span<const Embedding> embeddings);

/// Removes a paper's chunks with their keywords, embeddings and vectors. Needs a transaction.
void delete_paper_chunks(Connection& db, const std::string& paper_id);

/// Whether a query embedding is worth computing; false too when the library cannot be opened.
bool library_has_chunk_embeddings(LibraryState& library);

}  // namespace orvanta::library
