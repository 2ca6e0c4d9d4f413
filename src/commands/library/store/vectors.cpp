/*
 * Stores each chunk's embedding twice: as a blob in the plain table `paper_chunk_embeddings`, and
 * in the virtual table `paper_chunk_vecs`, which has one fixed dimension. That dimension is noted
 * in `library_meta`. When vectors of another size arrive, the virtual table is dropped and
 * refilled from the blobs that fit.
 */
#include "commands/library/store/vectors.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvanta::library {
namespace {

// Room is reserved for `chunk_size` vectors at a time in each partition. The default of 1,024 for every paper would
// make the file twenty times its content.
constexpr char kVectorTable[] =
    "CREATE VIRTUAL TABLE paper_chunk_vecs USING vec0(chunk_id INTEGER PRIMARY KEY, paper_id TEXT PARTITION KEY, "
    "embedding float[{}] distance_metric=cosine, chunk_size=16)";

bool vec_table_exists(Connection& db) {
  return !db.query_or_nothing<bool>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'paper_chunk_vecs'")
              .empty();
}

std::optional<std::string> read_vec_dim(Connection& db) {
  return db.query_first<std::string>("SELECT value FROM library_meta WHERE key = 'vec_dim'");
}

// The dimension is part of the table's definition: 768 gives `float[768]`. Blobs of other
// dimensions stay in the plain table but are left out here, so their papers have no rows in the
// new one.
void rebuild_vec_table(Connection& db, size_t dimension) {
  attempt("Failed to drop old paper_chunk_vecs: ", [&] { db.run_script("DROP TABLE IF EXISTS paper_chunk_vecs"); });
  attempt(fmt::format("Failed to create paper_chunk_vecs (dim={}): ", dimension),
          [&] { db.run_script(fmt::format(kVectorTable, dimension)); });
  db.execute("INSERT OR REPLACE INTO library_meta (key, value) VALUES ('vec_dim', ?1)", std::to_string(dimension));
  db.execute(R"(INSERT INTO paper_chunk_vecs (chunk_id, paper_id, embedding)
                SELECT chunk_id, paper_id, embedding_blob FROM paper_chunk_embeddings WHERE dim = ?1)",
             dimension);
}

}  // namespace

// A double beyond float's range, such as 1e39, becomes infinite; `is_finite` detects that.
Embedding narrow_to_embedding(const std::vector<double>& numbers) { return {numbers.begin(), numbers.end()}; }

bool is_finite(const Embedding& embedding) {
  return std::ranges::all_of(embedding, [](float element) { return std::isfinite(element); });
}

// The floats' raw bytes, four for each, so 768 elements make 3,072 bytes.
Bytes embedding_blob(const Embedding& embedding) {
  static_assert(std::endian::native == std::endian::little && std::numeric_limits<float>::is_iec559);
  return {std::string(reinterpret_cast<const char*>(embedding.data()), embedding.size() * sizeof(float))};
}

// A missing `vec_dim` equals no number, so the table then counts as unfit.
bool vec_table_fits(Connection& db, size_t dimension) {
  return vec_table_exists(db) && read_vec_dim(db) == std::to_string(dimension);
}

// Needs at least one embedding, one for each chunk id, all of the same length. The chunks must
// have no vectors yet, as a repeated `chunk_id` is an error.
void sync_chunk_vectors(Connection& db, const std::string& paper_id, std::span<const int64_t> chunk_ids,
                        std::span<const Embedding> embeddings) {
  const size_t dimension = embeddings.front().size();
  // Must precede the loop: a rebuild after the first blobs were stored would copy them, and the
  // inserts below would then collide.
  if (!vec_table_fits(db, dimension)) rebuild_vec_table(db, dimension);
  for (size_t i = 0; i < chunk_ids.size(); ++i) {
    const Bytes blob = embedding_blob(embeddings[i]);
    db.execute("INSERT INTO paper_chunk_embeddings (chunk_id, paper_id, dim, embedding_blob) VALUES (?1, ?2, ?3, ?4)",
               chunk_ids[i], paper_id, dimension, blob);
    db.execute("INSERT INTO paper_chunk_vecs (chunk_id, paper_id, embedding) VALUES (?1, ?2, ?3)", chunk_ids[i],
               paper_id, blob);
  }
}

// The virtual table is out of reach of foreign keys and is cleared by chunk id, so this has to
// happen while `paper_chunks` still lists the ids.
void delete_paper_chunks(Connection& db, const std::string& paper_id) {
  if (vec_table_exists(db)) {
    // One by one, because any other condition makes the extension visit every vector of the library.
    for (const int64_t id : db.query<int64_t>("SELECT id FROM paper_chunks WHERE paper_id = ?1", paper_id)) {
      db.execute("DELETE FROM paper_chunk_vecs WHERE chunk_id = ?1", id);
    }
  }
  db.execute("DELETE FROM paper_chunk_embeddings WHERE paper_id = ?1", paper_id);
  db.execute("DELETE FROM paper_chunks WHERE paper_id = ?1", paper_id);
}

bool library_has_chunk_embeddings(LibraryState& library) {
  const auto any = [&] { return library.reader()->query_first<bool>("SELECT 1 FROM paper_chunk_embeddings LIMIT 1"); };
  // A failed query counts as having none.
  return if_possible(any).value_or(std::nullopt).has_value();
}

}  // namespace orvanta::library
