/*
 * Syncs a small hand-made Zotero library into the app and checks the papers and collections that
 * result. The fixture keeps its own connection to that library open throughout, so each sync meets
 * a locked database whose content is still in the write-ahead log. Later cases change the library
 * through this connection and sync again, or put local servers in place of Better BibTeX to see
 * how its answers are used and what happens when it fails.
 */
#include "library_fixture.h"
#include "support/local_server.h"

namespace orvanta::library {
namespace {

// A running Zotero holds its database exclusively. All of this stays in the write-ahead log while it is open.
constexpr char kZoteroLibrary[] = R"(
  PRAGMA locking_mode = EXCLUSIVE;
  PRAGMA journal_mode = WAL;
  CREATE TABLE items (itemID, key);
  CREATE TABLE fields (fieldID, fieldName);
  CREATE TABLE itemDataValues (valueID, value);
  CREATE TABLE itemData (itemID, fieldID, valueID);
  CREATE TABLE creators (creatorID, firstName, lastName);
  CREATE TABLE itemCreators (itemID, creatorID, orderIndex);
  CREATE TABLE tags (tagID, name);
  CREATE TABLE itemTags (itemID, tagID);
  CREATE TABLE collections (collectionID, collectionName);
  CREATE TABLE collectionItems (collectionID, itemID);
  CREATE TABLE deletedItems (itemID);
  CREATE TABLE itemAttachments (itemID);
  INSERT INTO items VALUES (1, 'AAAA'), (2, 'BBBB'), (3, 'CCCC'), (4, 'DDDD'), (5, 'EEEE');
  INSERT INTO fields VALUES (1, 'title'), (2, 'DOI'), (3, 'date'), (4, 'volume'), (5, 'bookTitle');
  INSERT INTO itemDataValues VALUES (1, ' With DOI '), (2, '10.1/Z'), (3, '19th May 2019'), (4, 12), (5, 'Handbook'),
    (6, 'Without DOI'), (7, 'In the bin'), (8, 'Full Text PDF'), (9, ' ');
  INSERT INTO itemData VALUES (1, 1, 1), (1, 2, 2), (1, 3, 3), (1, 4, 4), (1, 5, 5), (2, 1, 6), (3, 1, 7), (4, 1, 8),
    (5, 1, 9);
  INSERT INTO creators VALUES (1, 'Jane', 'Doe'), (2, NULL, 'WHO'), (3, ' ', '');
  INSERT INTO itemCreators VALUES (1, 1, 1), (1, 2, 0), (1, 3, 2);
  INSERT INTO tags VALUES (1, ' ml '), (2, ' ');
  INSERT INTO itemTags VALUES (1, 1), (1, 2);
  INSERT INTO collections VALUES (7, ' Thesis '), (8, ' ');
  INSERT INTO collectionItems VALUES (7, 1), (7, 1), (8, 2), (7, 3);
  INSERT INTO deletedItems VALUES (3);
  INSERT INTO itemAttachments VALUES (4);
)";

// Of the five items two are importable. Item 3 is in the bin, item 4 is an attachment and item 5
// has a blank title. Blank creators, tags and collection names have to disappear as well, and
// collection 7 lists item 1 twice.
class Zotero : public LibraryTest {
 protected:
  // Runs after the members below are set up, so the connection is already open. It stays open
  // until the test ends and holds the lock all that time.
  Zotero() { zotero.run_script(kZoteroLibrary); }

  Json sync(Args args = {{"useBbt", false}}) { return app.call("library_zotero_sync", std::move(args)); }

  // Maps each file name in the folder to its content, so that a changed byte, a new file and a
  // missing one all show up in a comparison.
  std::map<std::string, std::string> zotero_files() const {
    std::map<std::string, std::string> files;
    for (const DirEntry& entry : list_dir(folder)) files[entry.name] = read_bytes(folder / entry.name);
    return files;
  }

  // The order of these three members matters: each is built from the one before, and the file has
  // to exist before the connection opens it.
  const Path folder = app.home() / "Zotero";
  const Path database = test::put_file(folder / "zotero.sqlite");
  Connection zotero{database, Connection::Mode::read_write};
};

TEST_F(Zotero, ReadsALiveDatabaseAndLeavesItUnchanged) {
  const TempDir scratch;
  // Points temporary files at an empty folder, where a copy left behind by the sync would be seen
  // at the end.
  const test::ScopedEnv temporary("TMPDIR", scratch.path());
  const auto before = zotero_files();
  // Makes sure that the titles are not yet in the main file. Reading that file without its log
  // could not find them.
  ASSERT_FALSE(contains(before.at("zotero.sqlite"), "With DOI"));

  const Json result = sync();

  expect_members(result, R"({"importedCount": 2, "collectionsCount": 1, "bbtUsed": false, "bbtWarning": null})"_json);
  EXPECT_EQ(result["sourcePath"], Json(database));
  // WHO comes first because its orderIndex is 0 and Jane Doe's is 1. The volume is stored as a
  // number and comes out as text.
  expect_members(result["papers"][0], R"({"id": "doi:10.1/z", "title": "With DOI", "authors": ["WHO", "Doe, Jane"],
      "year": 2019, "volume": "12", "venue": "Handbook", "tags": ["ml", "Zotero"]})"_json);
  expect_members(app.call("library_list_collections")[0],
                 R"({"id": "zotero-col-7", "name": "Thesis", "paperIds": ["doi:10.1/z"]})"_json);
  // Compared as a plain truth value, which keeps the binary contents out of a failure message.
  EXPECT_TRUE(zotero_files() == before);
  EXPECT_TRUE(list_dir(scratch.path()).empty());
}

TEST_F(Zotero, ASecondSyncUpdatesInsteadOfDuplicating) {
  // The second paper has no DOI, so the next sync has to find it again in another way, and its
  // title changes too.
  const Json id = sync()["papers"][1]["id"];
  app.call("library_update_paper_meta", {{"paperId", id}, {"tags", TextList{"mine"}}});
  // Value 6 is the title of that paper. Dropping itemTags shows that a library without this table
  // can still be synced.
  zotero.run_script(R"(UPDATE itemDataValues SET value = 'Retitled' WHERE valueID = 6;
                       UPDATE collections SET collectionName = 'Renamed' WHERE collectionID = 7;
                       DROP TABLE itemTags)");

  // Here the path names the folder and not the database file; both are accepted.
  expect_members(sync({{"zoteroPath", folder}, {"useBbt", false}})["papers"][1],
                 Json::object({{"id", id}, {"title", "Retitled"}, {"tags", TextList{"mine", "Zotero"}}}));
  EXPECT_EQ(count("papers"), 2);
  EXPECT_THAT(texts_at(app.call("library_list_collections"), "name"), ElementsAre("Renamed"));
}

TEST_F(Zotero, RefusesWhatIsNoZoteroDatabase) {
  const auto error = [&](const Path& path) {
    return app.error("library_zotero_sync", {{"zoteroPath", path}, {"useBbt", false}});
  };
  EXPECT_EQ(error(folder / "a.."), "Zotero 路径包含非法字符");
  // A folder gets the file name appended, and the message shows the path that was tried.
  EXPECT_EQ(error(app.home()), fmt::format("未找到 Zotero 数据库文件 (zotero.sqlite): {}/zotero.sqlite", app.home()));
  EXPECT_EQ(error(test::put_file(app.home() / "text", std::string(200, 'x'))),
            "只读打开 Zotero 快照失败: file is not a database");
  // SQLite takes an empty file for a database without tables, so the failure comes only with the
  // first query.
  EXPECT_EQ(error(test::put_file(app.home() / "empty")), "只读打开 Zotero 快照失败: no such table: itemData");
  // Comes last because a blank path stands for the default folder, which must be gone for this
  // message to appear.
  remove_tree(folder);
  EXPECT_EQ(error(" "), "未在默认路径 (~/Zotero/zotero.sqlite) 检测到 Zotero 数据库，请手动指定路径");
}

TEST_F(Zotero, TakesEntriesFromBetterBibtexByTitle) {
  constexpr char kEntry[] = "@article{doe19, title = {with doi}}";
  // The first item has a citekey that is not text and is left out altogether, even though it also
  // has a citation-key. Together with the loop below this leaves 301 usable keys, more than the
  // 200 that are sent.
  Json items = R"([{"citekey": 1, "citation-key": "hidden"}, {"citation-key": "first"}])"_json;
  for (int i = 0; i < 300; ++i) items.push_back(Json::object({{"citekey", std::to_string(i)}}));
  // Answers the search with the items and any other method with the entry. The handler refers to
  // items, which is declared earlier and so outlives the server.
  const test::LocalServer server([&](const auto& request, auto& response) {
    const bool is_search = Json::parse(request.body)["method"] == "item.search";
    response.set_content(Json::object({{"result", is_search ? items : Json(kEntry)}}).dump(), "application/json");
  });

  const Json result = sync({{"bbtUrl", server.url("/rpc")}});

  expect_members(result, R"({"bbtUsed": true, "bbtWarning": null})"_json);
  // The entry's title is written in small letters, so the match ignores case. The second paper has
  // no match and keeps a generated entry.
  EXPECT_EQ(result["papers"][0]["bibtex"], kEntry);
  EXPECT_THAT(result["papers"][1]["bibtex"].text(), HasSubstr("Without DOI"));
  // Request 0 was the search, request 1 is the export of the keys it found.
  const Json params = Json::parse(server.requests().at(1).body)["params"];
  EXPECT_EQ(params[0].items().size(), 200);
  EXPECT_EQ(params[0][0], "first");
  EXPECT_EQ(params[1], "betterbibtex");
}

TEST_F(Zotero, SyncsWithoutBetterBibtex) {
  const test::LocalServer failing([](const auto&, auto& response) { response.status = 503; });
  const test::LocalServer garbled([](const auto&, auto& response) { response.set_content("<p>", "text/html"); });
  // A refused connection and an error status give a warning, while an unreadable answer and the
  // last address fall back silently. In all four cases both papers still come from the database.
  const std::pair<std::string, Json> cases[] = {
      {"http://127.0.0.1:1/", "Better BibTeX (127.0.0.1:23119) 未运行，已自动回退至 zotero.sqlite 只读快照"},
      {failing.url("/"), "Better BibTeX 返回 HTTP 503，已自动回退至 zotero.sqlite 只读快照"},
      {garbled.url("/"), nullptr},
      {"http://127.0.0.2:1/", nullptr},
  };
  for (const auto& [url, warning] : cases) {
    expect_members(sync({{"bbtUrl", url}}),
                   Json::object({{"bbtUsed", false}, {"bbtWarning", warning}, {"importedCount", 2}}));
  }
}

}  // namespace
}  // namespace orvanta::library
