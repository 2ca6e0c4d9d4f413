#include "library_fixture.h"

namespace orvanta::library {
namespace {

class Database : public LibraryTest {
 protected:
  /// Starts again on whatever `make` puts in place of the database.
  void restart_with(const std::function<void(const Path&)>& make) {
    remove_tree(library_paths().folder);
    create_dirs(library_paths().folder);
    make(library_paths().database);
    app.restart();
  }
};

constexpr char kOldLibrary[] = R"(
  CREATE TABLE papers (id TEXT PRIMARY KEY, title TEXT NOT NULL, authors_json TEXT NOT NULL, year INTEGER,
    venue TEXT NOT NULL DEFAULT '', doi TEXT, arxiv_id TEXT, abstract_text TEXT NOT NULL DEFAULT '',
    citation_count INTEGER NOT NULL DEFAULT 0, pdf_path TEXT, source_url TEXT, bibtex TEXT NOT NULL DEFAULT '',
    gbt7714 TEXT NOT NULL DEFAULT '', tags_json TEXT NOT NULL DEFAULT '[]', notes TEXT NOT NULL DEFAULT '',
    page_count INTEGER NOT NULL DEFAULT 0, is_indexed INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL);
  CREATE TABLE paper_chunks (id INTEGER PRIMARY KEY AUTOINCREMENT, paper_id TEXT NOT NULL, page_num INTEGER NOT NULL,
    chunk_index INTEGER NOT NULL, content TEXT NOT NULL);
  CREATE VIRTUAL TABLE paper_chunks_fts USING fts5(paper_id UNINDEXED, content, tokenize='trigram');
  CREATE TRIGGER paper_chunks_ai AFTER INSERT ON paper_chunks BEGIN
    INSERT INTO paper_chunks_fts(rowid, paper_id, content) VALUES (new.id, new.paper_id, new.content);
  END;
  INSERT INTO papers (id, title, authors_json, tags_json, notes, is_indexed, created_at, updated_at)
    VALUES ('p', '旧论文', '["张三"]', '["精读"]', '笔记', 1, 1, 2);
  INSERT INTO paper_chunks VALUES (7, 'p', 3, 0, '卷积神经网络的训练方法'), (8, 'p', 4, 0, 'plain words');
)";

TEST_F(Database, MigratesAnOldFileWithATrigramIndexWithoutLoss) {
  restart_with([](const Path& file) { Connection(file, Connection::Mode::read_write).run_script(kOldLibrary); });

  expect_members(papers()[0], R"({"title": "旧论文", "authors": ["张三"], "tags": ["精读"], "notes": "笔记",
      "is_indexed": true, "updated_at": 2, "volume": null, "pdf_url": null})"_json);
  EXPECT_EQ(count("paper_chunks_fts('神经网络')"), 1);
  expect_members(search("神经网络")[0], R"({"chunk_id": 7, "page_num": 3, "snippet": "卷积神经网络的训练方法"})"_json);

  run_sql("DROP TRIGGER paper_chunks_ai");
  app.restart();
  add_indexed_paper("new", {"plain text"});
  EXPECT_EQ(count("paper_chunks_fts('plain')"), 2);
  run_sql("INSERT INTO paper_chunks_fts(paper_chunks_fts, rank) VALUES ('integrity-check', 1)");
}

TEST_F(Database, AFailedOpeningIsReportedAndTriedAgain) {
  restart_with([](const Path& file) { write_bytes(file, std::string(200, 'x')); });
  EXPECT_EQ(app.error("library_list_papers"), "Failed to build SQLite connection pool: file is not a database");
  remove_file(library_paths().database);
  EXPECT_EQ(papers(), Json::array());
}

TEST_F(Database, ANinthUserWaitsForAConnection) {
  ConnectionPool pool(library_paths().database);
  std::vector<Lease> leases;
  while (leases.size() < ConnectionPool::kMaxConnections) leases.push_back(pool.acquire());
  EXPECT_EQ(test::error_of([&] { pool.acquire(10ms); }), "timed out waiting for connection");
  auto ninth = std::async(std::launch::async, [&] { return pool.acquire()->query_first<bool>("PRAGMA foreign_keys"); });
  leases.pop_back();
  EXPECT_EQ(ninth.get(), true);
}

TEST_F(Database, ParallelWritersLoseNothingAndDoNotHoldUpReaders) {
  constexpr int kWriters = 30;
  app.call("library_create_research_project", {{"input", R"({"projectId": "r", "name": "r"})"_json}});
  for (int i = 0; i < kWriters; ++i) add_paper(std::to_string(i));
  std::vector<std::future<Json>> writes;
  library().write([&](Connection& db) {
    db.execute("UPDATE papers SET title = 'uncommitted'");
    for (int i = 0; i < kWriters; ++i) {
      writes.push_back(app.start("library_set_project_papers",
                                 {{"projectId", "r"}, {"paperIds", TextList{std::to_string(i)}}, {"assigned", true}}));
    }
    EXPECT_NE(papers()[0]["title"], "uncommitted");
  });
  for (auto& write : writes) write.get();
  EXPECT_EQ(app.call("library_list_research_projects")[0]["assignedPaperIds"].items().size(), kWriters);
}

TEST_F(Database, AFullDiskThatIsPassedOverDoesNotStoreTheRestOfATransaction) {
  Connection db(app.home() / "small.sqlite3", Connection::Mode::read_write);
  db.run_script("CREATE TABLE notes (text); PRAGMA max_page_count = 3");
  const auto add = [&](size_t length) { db.execute("INSERT INTO notes VALUES (?1)", std::string(length, 'x')); };
  const auto add_all = [&](Connection&) {
    add(1);
    EXPECT_EQ(test::error_of([&] { add(100'000); }), "database or disk is full");
    add(2);
  };

  EXPECT_THROW(db.transaction(add_all), Error);
  EXPECT_EQ(db.query_first<int64_t>("SELECT count(*) FROM notes"), 0);
}

}  // namespace
}  // namespace orvanta::library
