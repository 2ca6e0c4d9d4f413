/*
 * Cuts pages into overlapping chunks and stores them in place of the paper's old ones, with a
 * vector for each if the caller sent any. Cutting and checking come before the writer is taken, so
 * embeddings that do not fit leave the existing chunks untouched. Chunks, row ids and vectors are
 * matched by position alone, so their order must be kept from the cutting to sync_chunk_vectors.
 */
#include "commands/library/search/page_index.h"

#include "base/text.h"
#include "commands/library/store/vectors.h"
#include "commands/library/store/words.h"

namespace orvanta::library {
namespace {

constexpr size_t kChunkChars = 800;
// Neighbouring windows share 120 characters, so a short passage at a cut is whole in one of them.
// A page of 1500 characters gives three, from 0, 680 and 1360.
constexpr size_t kChunkStride = 680;

struct Chunk {
  int32_t page_num;
  int32_t chunk_index;
  std::string content;
  std::string tokenized_content;
};
ORVANTA_RECORD(Chunk, snake_case, page_num, chunk_index, content, tokenized_content)

std::string normalize_page(std::string_view text) {
  return join(split_trimmed(replace_all(text, "\r", ""), "\n"), "\n");
}

void append_page_chunks(const PageTextInput& page, std::vector<Chunk>& chunks) {
  const std::string text = normalize_page(page.text);
  int32_t index = 0;
  for (std::string_view rest = text;; rest.remove_prefix(first_chars(rest, kChunkStride).size())) {
    const std::string_view window = first_chars(rest, kChunkChars);
    // A blank window uses up no index, and the index starts again at 0 on each page. This decides
    // how many embeddings a caller must send.
    if (!is_blank(window)) chunks.push_back({page.page_num, index++, trimmed(window), fts_tokenize(window)});
    // The window has reached the end of the page. Stopping here avoids a last chunk made only of
    // overlap, and ends the loop at once for an empty page.
    if (window.size() == rest.size()) return;
  }
}

std::vector<Embedding> checked_embeddings(const std::vector<std::vector<double>>& vectors, size_t chunk_count) {
  // An empty list means no vectors, whatever the number of chunks.
  if (vectors.empty()) return {};
  if (vectors.size() != chunk_count) fail("分块向量数量 ({}) 与文本分块数量 ({}) 不匹配", vectors.size(), chunk_count);
  const size_t dimension = vectors.front().size();
  if (dimension == 0) fail("分块向量维度不能为 0");
  std::vector<Embedding> embeddings;
  for (size_t i = 0; i < vectors.size(); ++i) {
    if (vectors[i].size() != dimension)
      fail("分块 {} 向量维度 ({}) 与首分块 ({}) 不一致", i, vectors[i].size(), dimension);
    // The check is made on the narrowed vector, the form that goes on to be stored.
    if (!is_finite(embeddings.emplace_back(narrow_to_embedding(vectors[i])))) fail("分块 {} 包含非有限浮点向量值", i);
  }
  if (dimension > kMaxVectorDimension) fail("无效的向量维度: {}", dimension);
  return embeddings;
}

/// Gives the ids of the new chunks.
std::vector<int64_t> replace_chunks(Connection& db, const std::string& paper_id, const std::vector<Chunk>& chunks,
                                    size_t page_count) {
  // Comes before the deletion, so an unknown paper fails with nothing changed.
  if (!load_paper_by_id(db, paper_id)) fail("找不到文献记录: {}", paper_id);
  delete_paper_chunks(db, paper_id);
  std::vector<int64_t> ids;
  for (const Chunk& chunk : chunks) {
    // The paper id fills ?1 and the four fields of the chunk, in record order, ?2 to ?5.
    db.execute(R"(INSERT INTO paper_chunks (paper_id, page_num, chunk_index, content, tokenized_content)
                  VALUES (?1, ?2, ?3, ?4, ?5))",
               paper_id, chunk);
    // Must be read straight after each insert, as the next one replaces it.
    ids.push_back(db.last_row_id());
  }
  // A paper whose pages hold no text keeps its page count but is marked as not indexed.
  db.execute("UPDATE papers SET page_count = ?1, is_indexed = ?2, updated_at = ?3 WHERE id = ?4", page_count,
             !chunks.empty(), now_unix_secs(), paper_id);
  return ids;
}

}  // namespace

LibraryPaper library_index_paper_pages(LibraryState& library, const std::string& paper_id,
                                       const std::vector<PageTextInput>& pages,
                                       const std::optional<std::vector<std::vector<double>>>& embeddings) {
  std::vector<Chunk> chunks;
  for (const PageTextInput& page : pages) append_page_chunks(page, chunks);
  const auto vectors = embeddings ? checked_embeddings(*embeddings, chunks.size()) : std::vector<Embedding>{};

  // Two transactions, so that the paper can be found by keyword even when its vectors cannot be stored.
  const Writer writer = library.writer();
  // One writer is held for both steps, so the ids from the first are used by the second before it
  // is released.
  const auto ids =
      writer.db->transaction([&](Connection& db) { return replace_chunks(db, paper_id, chunks, pages.size()); });
  if (!vectors.empty()) writer.db->transaction([&](Connection& db) { sync_chunk_vectors(db, paper_id, ids, vectors); });
  return load_existing_paper(*writer.db, paper_id);
}

}  // namespace orvanta::library
