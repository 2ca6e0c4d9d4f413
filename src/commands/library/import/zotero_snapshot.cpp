#include "commands/library/import/zotero_snapshot.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/library/import/year.h"
#include "commands/paper/identifiers.h"

namespace orvanta::library {
namespace {

// The value column has no type, and a volume or an issue may be stored in it as a number.
constexpr std::string_view kItemFields = R"(
  SELECT id.itemID, f.fieldName, CAST(v.value AS TEXT)
  FROM itemData id
  JOIN fields f ON f.fieldID = id.fieldID
  JOIN itemDataValues v ON v.valueID = id.valueID
  WHERE f.fieldName IS NOT NULL AND v.value IS NOT NULL)";

constexpr std::string_view kCreators = R"(
  SELECT ic.itemID, COALESCE(c.firstName, ''), COALESCE(c.lastName, '')
  FROM itemCreators ic
  JOIN creators c ON c.creatorID = ic.creatorID
  ORDER BY ic.itemID ASC, ic.orderIndex ASC)";

constexpr std::string_view kTags = "SELECT it.itemID, t.name FROM itemTags it JOIN tags t ON t.tagID = it.tagID";

constexpr std::string_view kItemsThatAreNoPapers[] = {
    "SELECT itemID FROM deletedItems",
    "SELECT itemID FROM itemAttachments",
};

using IdAndText = std::tuple<int64_t, std::string>;
using IdAndTwoTexts = std::tuple<int64_t, std::string, std::string>;

/// What the tables say about one item.
struct ItemRows {
  std::optional<std::string> key;
  std::map<std::string, std::string> fields;
  TextList authors;
  TextList tags;
  std::vector<int64_t> collection_ids;

  /// The first of these fields that the item has, even when it is empty.
  std::optional<std::string> field(std::initializer_list<const char*> names) const {
    const auto name = std::ranges::find_if(names, [this](const char* one) { return fields.contains(one); });
    return name == names.end() ? std::nullopt : std::optional(fields.at(*name));
  }
};

Path copy_database(const Path& database, const TempDir& folder) {
  const std::string snapshot = folder.path() / (new_id("orvanta-zotero-") + ".sqlite");
  copy_regular_file(database, snapshot);
  for (const char* suffix : {"-wal", "-shm"}) {
    if_possible([&] { copy_regular_file(database.native() + suffix, snapshot + suffix); });
  }
  return snapshot;
}

std::optional<std::string> author_name(std::string_view first, std::string_view last) {
  if (is_blank(first)) return non_blank(last);
  if (is_blank(last)) return trimmed(first);
  return fmt::format("{}, {}", trim(last), trim(first));
}

/// Only the fields are essential; the other tables differ between versions, and any of them may be missing.
std::map<int64_t, ItemRows> read_items(Connection& db) {
  std::map<int64_t, ItemRows> items;
  for (auto& [id, name, value] : db.query<IdAndTwoTexts>(kItemFields)) items[id].fields[name] = std::move(value);
  for (const auto& [id, key] : db.query_or_nothing<IdAndText>("SELECT itemID, key FROM items")) items[id].key = key;
  for (const auto& [id, first, last] : db.query_or_nothing<IdAndTwoTexts>(kCreators)) {
    if (const auto name = author_name(first, last)) items[id].authors.push_back(*name);
  }
  for (const auto& [id, tag] : db.query_or_nothing<IdAndText>(kTags)) {
    if (!is_blank(tag)) items[id].tags.push_back(trimmed(tag));
  }
  for (const auto& [id, collection_id] :
       db.query_or_nothing<std::tuple<int64_t, int64_t>>("SELECT itemID, collectionID FROM collectionItems")) {
    items[id].collection_ids.push_back(collection_id);
  }
  for (const std::string_view sql : kItemsThatAreNoPapers) {
    for (const int64_t id : db.query_or_nothing<int64_t>(sql)) items.erase(id);
  }
  return items;
}

LibraryPaperInput paper_from_item(const ItemRows& item) {
  LibraryPaperInput paper{
      .title = trimmed(item.field({"title"}).value_or("")),
      .authors = item.authors,
      .year = year_from_date(item.field({"date"}).value_or("")),
      .venue = item.field({"publicationTitle", "proceedingsTitle", "bookTitle"}),
      .doi = paper::normalize_doi(item.field({"DOI"}).value_or("")),
      .abstract_text = item.field({"abstractNote"}),
      .source_url = item.field({"url"}),
      .tags = item.tags,
      .volume = item.field({"volume"}),
      .issue = item.field({"issue"}),
      .pages = item.field({"pages"}),
      .publisher = item.field({"publisher"}),
  };
  paper.tags->push_back("Zotero");
  return paper;
}

ZoteroLibrary read_library(Connection& db, const Path& origin) {
  ZoteroLibrary zotero;
  for (const auto& [id, item] : read_items(db)) {
    LibraryPaperInput paper = paper_from_item(item);
    if (paper.title.empty()) continue;
    // An item's key is the same on every machine; its row number means something only within one file.
    if (!paper.doi) paper.id = "lib:" + uuid_from_name("zotero:" + item.key.value_or(fmt::format("{}:{}", origin, id)));
    zotero.items.push_back({std::move(paper), item.collection_ids});
  }
  for (const auto& [id, name] :
       db.query_or_nothing<IdAndText>("SELECT collectionID, collectionName FROM collections")) {
    if (!is_blank(name)) zotero.collections[id] = trim(name);
  }
  return zotero;
}

}  // namespace

ZoteroLibrary read_zotero_snapshot(const Path& database) {
  if (!is_file(database)) fail("未找到 Zotero 数据库文件 (zotero.sqlite): {}", database);
  std::optional<TempDir> folder;
  const Path snapshot =
      attempt("复制 zotero.sqlite 快照失败: ", [&] { return copy_database(database, folder.emplace()); });
  return attempt("只读打开 Zotero 快照失败: ", [&] {
    Connection db(snapshot, Connection::Mode::read_only);
    return read_library(db, database);
  });
}

}  // namespace orvanta::library
