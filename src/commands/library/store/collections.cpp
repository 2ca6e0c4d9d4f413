/*
 * Manages collections and their links to papers, which live in two tables: collections and
 * paper_collections. Names are checked before the writer turn is taken, so a refused name holds up
 * no one. The listing joins both tables in memory.
 */
#include "commands/library/store/collections.h"

#include "base/crypto.h"
#include "base/text.h"

namespace orvanta::library {
namespace {

std::string checked_name(std::string_view name) {
  if (is_blank(name)) fail("分组名称不能为空");
  return trimmed(name);
}

}  // namespace

LibraryCollectionDto library_create_collection(LibraryState& library, const std::string& name,
                                               const std::optional<std::string>& parent_id) {
  const int64_t now = now_unix_secs();
  const LibraryCollectionDto collection{new_id("col-"), checked_name(name), parent_id, {}, now, now};
  const Writer writer = library.writer();
  attempt("创建文献分组失败: ", [&] {
    // ?4 is bound once and used for both times, so a new collection starts with equal ones.
    writer.db->execute(
        "INSERT INTO collections (id, name, parent_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
        collection.id, collection.name, parent_id, now);
  });
  return collection;
}

void library_rename_collection(LibraryState& library, const std::string& collection_id, const std::string& name) {
  const std::string new_name = checked_name(name);
  const Writer writer = library.writer();
  const int64_t renamed = attempt("重命名文献分组失败: ", [&] {
    return writer.db->execute("UPDATE collections SET name = ?1, updated_at = ?2 WHERE id = ?3", new_name,
                              now_unix_secs(), collection_id);
  });
  // An update that hits no row means that the id is unknown.
  if (renamed == 0) fail("未找到指定文献分组");
}

void library_delete_collection(LibraryState& library, const std::string& collection_id) {
  // Both deletions share one transaction, so a failure of the second brings the links back.
  library.write([&](Connection& db) {
    db.execute("DELETE FROM paper_collections WHERE collection_id = ?1", collection_id);
    db.execute("DELETE FROM collections WHERE id = ?1", collection_id);
  });
}

std::vector<LibraryCollectionDto> library_list_collections(LibraryState& library) {
  const Lease db = library.reader();
  std::map<std::string, TextList> papers;
  // Appending keeps the order of the rows, so each list starts with its newest link. The rowid
  // decides between links made in the same second.
  for (auto& [collection_id, paper_id] : db->query<std::tuple<std::string, std::string>>(
           "SELECT collection_id, paper_id FROM paper_collections ORDER BY created_at DESC, rowid DESC")) {
    papers[collection_id].push_back(std::move(paper_id));
  }
  // The literal '[]' stands in for paper_ids, so that the row has a column for each field of the
  // record. The real list is put in below.
  auto collections = db->query<LibraryCollectionDto>(
      "SELECT id, name, parent_id, '[]', created_at, updated_at FROM collections ORDER BY name ASC");
  // A collection without links gets an empty list, because operator[] creates one.
  for (LibraryCollectionDto& collection : collections) collection.paper_ids = std::move(papers[collection.id]);
  return collections;
}

void link_paper_to_collection(Connection& db, const std::string& paper_id, const std::string& collection_id,
                              int64_t now) {
  // OR IGNORE passes over a link that is already there, but not a foreign key violation, which
  // still raises an error.
  db.execute("INSERT OR IGNORE INTO paper_collections (paper_id, collection_id, created_at) VALUES (?1, ?2, ?3)",
             paper_id, collection_id, now);
}

void library_assign_paper_collection(LibraryState& library, const std::string& paper_id,
                                     const std::string& collection_id, bool assigned) {
  const Writer writer = library.writer();
  if (assigned) {
    attempt("关联文献分组失败: ",
            [&] { link_paper_to_collection(*writer.db, paper_id, collection_id, now_unix_secs()); });
    return;
  }
  attempt("移出文献分组失败: ", [&] {
    writer.db->execute("DELETE FROM paper_collections WHERE paper_id = ?1 AND collection_id = ?2", paper_id,
                       collection_id);
  });
}

}  // namespace orvanta::library
