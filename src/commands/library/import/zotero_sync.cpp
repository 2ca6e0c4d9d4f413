#include "commands/library/import/zotero_sync.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/library/import/better_bibtex.h"
#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/zotero_snapshot.h"
#include "commands/library/store/collections.h"
#include "platform/folders.h"

namespace orvanta::library {
namespace {

constexpr std::string_view kDatabaseName = "zotero.sqlite";

Path default_database() {
  const auto database = if_possible([] { return home_dir() / "Zotero" / kDatabaseName; });
  if (!database || !is_file(*database))
    fail("未在默认路径 (~/Zotero/zotero.sqlite) 检测到 Zotero 数据库，请手动指定路径");
  return *database;
}

Path chosen_database(const std::string& path) {
  if (contains(path, '\0') || contains(path, "..")) fail("Zotero 路径包含非法字符");
  return fs::normalize_absolute_path(is_dir(path) ? Path(path) / kDatabaseName : Path(path));
}

void use_exported_entries(ZoteroLibrary& zotero, std::string_view bibtex) {
  std::map<std::string, std::optional<std::string>> by_title;
  for (LibraryPaperInput& entry : parse_bibtex_entries(bibtex)) {
    by_title[ascii_lower(entry.title)] = std::move(entry.bibtex);
  }
  for (ZoteroItem& item : zotero.items) item.paper.bibtex = by_title[ascii_lower(item.paper.title)];
}

std::string collection_id(int64_t zotero_id) { return fmt::format("zotero-col-{}", zotero_id); }

void store_collection(Connection& db, int64_t zotero_id, const std::string& name, int64_t now) {
  db.execute(R"(INSERT INTO collections (id, name, parent_id, created_at, updated_at) VALUES (?1, ?2, NULL, ?3, ?3)
                ON CONFLICT(id) DO UPDATE SET name = ?2, updated_at = ?3)",
             collection_id(zotero_id), name, now);
}

std::vector<LibraryPaper> store_library(Connection& db, const ZoteroLibrary& zotero) {
  const int64_t now = now_unix_secs();
  attempt("同步 Zotero 分组失败: ", [&] {
    for (const auto& [id, name] : zotero.collections) store_collection(db, id, name, now);
  });
  std::vector<LibraryPaper> papers;
  for (const ZoteroItem& item : zotero.items) {
    const LibraryPaper& paper = papers.emplace_back(upsert_paper_row(db, item.paper, TagRule::add));
    for (const int64_t id : item.collection_ids) {
      if (!zotero.collections.contains(id)) continue;
      if_possible([&] { link_paper_to_collection(db, paper.id, collection_id(id), now); });
    }
  }
  return papers;
}

}  // namespace

ZoteroSync library_zotero_sync(LibraryState& library, const std::optional<std::string>& zotero_path,
                               std::optional<bool> use_bbt, const std::optional<std::string>& bbt_url) {
  const auto chosen = non_blank(zotero_path);
  const Path database = chosen ? chosen_database(*chosen) : default_database();
  const auto exported = use_bbt.value_or(true) ? fetch_better_bibtex_export(bbt_url) : BetterBibtexExport{};
  ZoteroLibrary zotero = read_zotero_snapshot(database);
  if (exported.text) use_exported_entries(zotero, *exported.text);
  return {
      .imported_count = zotero.items.size(),
      .collections_count = zotero.collections.size(),
      .bbt_used = exported.text.has_value(),
      .bbt_warning = exported.warning,
      .source_path = database,
      .papers = library.write([&](Connection& db) { return store_library(db, zotero); }),
  };
}

}  // namespace orvanta::library
