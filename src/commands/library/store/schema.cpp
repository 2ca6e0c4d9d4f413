/*
 * Brings a library database to the current layout, whatever state the file is in. Each step either
 * tolerates what is already there or looks first, so running them all again on a finished file
 * changes nothing. The order matters: the base tables come first, then the columns an existing
 * table may lack, and only then the keyword index, whose rebuild reads `tokenized_content`. The
 * rebuild is the one step with a transaction of its own.
 */
#include "commands/library/store/schema.h"

#include "base/text.h"
#include "commands/library/store/words.h"

namespace orvanta::library {
namespace {

constexpr char kPaperTables[] = R"(
  CREATE TABLE IF NOT EXISTS papers (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    authors_json TEXT NOT NULL,
    year INTEGER,
    venue TEXT NOT NULL DEFAULT '',
    doi TEXT,
    arxiv_id TEXT,
    abstract_text TEXT NOT NULL DEFAULT '',
    citation_count INTEGER NOT NULL DEFAULT 0,
    pdf_path TEXT,
    source_url TEXT,
    bibtex TEXT NOT NULL DEFAULT '',
    gbt7714 TEXT NOT NULL DEFAULT '',
    tags_json TEXT NOT NULL DEFAULT '[]',
    notes TEXT NOT NULL DEFAULT '',
    page_count INTEGER NOT NULL DEFAULT 0,
    is_indexed INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    entry_type TEXT,
    volume TEXT,
    issue TEXT,
    pages TEXT,
    publisher TEXT,
    pdf_url TEXT
  );
  CREATE INDEX IF NOT EXISTS idx_papers_doi ON papers(doi);
  CREATE INDEX IF NOT EXISTS idx_papers_arxiv_id ON papers(arxiv_id);
  CREATE TABLE IF NOT EXISTS paper_chunks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    paper_id TEXT NOT NULL REFERENCES papers(id) ON DELETE CASCADE,
    page_num INTEGER NOT NULL,
    chunk_index INTEGER NOT NULL,
    content TEXT NOT NULL,
    tokenized_content TEXT NOT NULL DEFAULT ''
  );
  CREATE INDEX IF NOT EXISTS idx_paper_chunks_paper_id ON paper_chunks(paper_id);
  CREATE TABLE IF NOT EXISTS library_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
  );
  CREATE TABLE IF NOT EXISTS paper_chunk_embeddings (
    chunk_id INTEGER PRIMARY KEY REFERENCES paper_chunks(id) ON DELETE CASCADE,
    paper_id TEXT NOT NULL,
    dim INTEGER NOT NULL,
    embedding_blob BLOB NOT NULL
  );
  CREATE INDEX IF NOT EXISTS idx_paper_chunk_embeddings_paper_id ON paper_chunk_embeddings(paper_id);
)";

// One column for `ALTER TABLE ... ADD COLUMN`. SQLite accepts a `NOT NULL` column there only with
// a default that is not NULL, as `tokenized_content` has.
struct AddedColumn {
  std::string_view table;
  std::string_view name;
  std::string_view definition = "TEXT";
};

/// Columns that files from earlier versions lack.
constexpr AddedColumn kAddedColumns[] = {
    {"papers", "entry_type"},
    {"papers", "volume"},
    {"papers", "issue"},
    {"papers", "pages"},
    {"papers", "publisher"},
    {"papers", "pdf_url"},
    {"paper_chunks", "tokenized_content", "TEXT NOT NULL DEFAULT ''"},
};

// Text is cut into words before it gets here, so the plain tokenizer serves Chinese too.
constexpr char kKeywordIndex[] = R"(
  CREATE VIRTUAL TABLE paper_chunks_fts USING fts5(
    paper_id UNINDEXED, page_num UNINDEXED, tokenized_content,
    content='paper_chunks', content_rowid='id', tokenize='unicode61'
  );
  INSERT INTO paper_chunks_fts(paper_chunks_fts) VALUES('rebuild');
)";

// The index keeps no copy of the text, so it cannot look up which words a row had. Its 'delete'
// command must therefore be given the old values exactly as they were indexed, or stale entries
// stay behind. An update is such a removal followed by an insertion under the same rowid, which is
// the chunk's id.
constexpr char kKeywordTriggers[] = R"(
  CREATE TRIGGER IF NOT EXISTS paper_chunks_ai AFTER INSERT ON paper_chunks BEGIN
    INSERT INTO paper_chunks_fts(rowid, paper_id, page_num, tokenized_content)
    VALUES (new.id, new.paper_id, new.page_num, new.tokenized_content);
  END;
  CREATE TRIGGER IF NOT EXISTS paper_chunks_ad AFTER DELETE ON paper_chunks BEGIN
    INSERT INTO paper_chunks_fts(paper_chunks_fts, rowid, paper_id, page_num, tokenized_content)
    VALUES ('delete', old.id, old.paper_id, old.page_num, old.tokenized_content);
  END;
  CREATE TRIGGER IF NOT EXISTS paper_chunks_au AFTER UPDATE ON paper_chunks BEGIN
    INSERT INTO paper_chunks_fts(paper_chunks_fts, rowid, paper_id, page_num, tokenized_content)
    VALUES ('delete', old.id, old.paper_id, old.page_num, old.tokenized_content);
    INSERT INTO paper_chunks_fts(rowid, paper_id, page_num, tokenized_content)
    VALUES (new.id, new.paper_id, new.page_num, new.tokenized_content);
  END;
)";

// The triggers have to go along with the table: one left behind would make the next write to
// `paper_chunks` fail for want of `paper_chunks_fts`.
constexpr char kDropKeywordIndex[] = R"(
  DROP TRIGGER IF EXISTS paper_chunks_ai;
  DROP TRIGGER IF EXISTS paper_chunks_ad;
  DROP TRIGGER IF EXISTS paper_chunks_au;
  DROP TABLE IF EXISTS paper_chunks_fts;
)";

// Deleting a project takes its blueprints with it, and through them their claims. Deleting a
// collection removes its links to papers but keeps its subcollections, whose `parent_id` becomes
// NULL. The `_json` columns hold ids that no foreign key watches, so a deleted paper stays in
// `assigned_paper_ids_json` until code takes it out.
constexpr char kResearchTables[] = R"(
  CREATE TABLE IF NOT EXISTS research_projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    workspace_dir TEXT,
    library_collection_id TEXT,
    assigned_paper_ids_json TEXT NOT NULL DEFAULT '[]',
    explore_session_ids_json TEXT NOT NULL DEFAULT '[]',
    word_doc_id TEXT,
    review_session_id TEXT,
    ppt_deck_id TEXT,
    autopaper_blueprint_id TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
  );
  CREATE TABLE IF NOT EXISTS paper_blueprints (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES research_projects(id) ON DELETE CASCADE,
    track TEXT NOT NULL,
    target_format TEXT NOT NULL,
    stage TEXT NOT NULL,
    mode TEXT NOT NULL,
    blueprint_json TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
  );
  CREATE INDEX IF NOT EXISTS idx_paper_blueprints_project_id ON paper_blueprints(project_id);
  CREATE TABLE IF NOT EXISTS claim_ledger (
    claim_id TEXT PRIMARY KEY,
    blueprint_id TEXT NOT NULL REFERENCES paper_blueprints(id) ON DELETE CASCADE,
    section_id TEXT NOT NULL,
    sentence_snippet TEXT NOT NULL,
    evidence_type TEXT NOT NULL,
    ref_ids_json TEXT NOT NULL DEFAULT '[]',
    script_log_ref TEXT,
    verification_status TEXT NOT NULL,
    updated_at INTEGER NOT NULL
  );
  CREATE INDEX IF NOT EXISTS idx_claim_ledger_blueprint_id ON claim_ledger(blueprint_id);
  CREATE TABLE IF NOT EXISTS collections (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    parent_id TEXT REFERENCES collections(id) ON DELETE SET NULL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
  );
  CREATE TABLE IF NOT EXISTS paper_collections (
    paper_id TEXT NOT NULL REFERENCES papers(id) ON DELETE CASCADE,
    collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (paper_id, collection_id)
  );
  CREATE INDEX IF NOT EXISTS idx_paper_collections_collection_id ON paper_collections(collection_id);
  CREATE TABLE IF NOT EXISTS pdf_annotations (
    id TEXT PRIMARY KEY,
    paper_id TEXT NOT NULL REFERENCES papers(id) ON DELETE CASCADE,
    page_num INTEGER NOT NULL,
    kind TEXT NOT NULL,
    quote TEXT NOT NULL DEFAULT '',
    note TEXT NOT NULL DEFAULT '',
    color TEXT NOT NULL DEFAULT '#ff5500',
    rects_json TEXT NOT NULL DEFAULT '[]',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
  );
  CREATE INDEX IF NOT EXISTS idx_pdf_annotations_paper_id ON pdf_annotations(paper_id);
)";

// A script stops at its first failing statement. What ran before it stays, unless a transaction is
// open around the call.
void run_step(Connection& db, const std::string& sql, std::string_view failure) {
  attempt(failure, [&] { db.run_script(sql); });
}

void ensure_table_column(Connection& db, const AddedColumn& column) {
  const bool present = attempt(fmt::format("Failed to inspect {} schema: ", column.table), [&] {
    return db.query_first<bool>("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", column.table, column.name)
        .has_value();
  });
  if (present) return;
  run_step(db, fmt::format("ALTER TABLE {} ADD COLUMN {} {}", column.table, column.name, column.definition),
           fmt::format("Failed to migrate {}.{}: ", column.table, column.name));
}

// Judges the index by the `CREATE` text that SQLite keeps as it was written. With no such table
// the list is empty and the answer is false, which leads to a rebuild. The spelling in
// `kKeywordIndex` has to match these fragments: written as `content = 'paper_chunks'`, with
// spaces, it would be rebuilt on every run. A later change to the definition needs a test here
// that tells the two forms apart.
bool keyword_index_is_current(Connection& db) {
  const auto definitions = db.query_or_nothing<std::string>(
      "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'paper_chunks_fts'");
  return std::ranges::any_of(definitions, [](const std::string& sql) {
    return contains(sql, "content='paper_chunks'") && contains(sql, "tokenized_content") && !contains(sql, "trigram");
  });
}

// Needs a transaction, since the index is gone between the first step and the last.
void rebuild_keyword_index(Connection& db) {
  run_step(db, kDropKeywordIndex, "Failed to drop legacy FTS5 table: ");
  // A column that was just added holds '' in every row, so these are the chunks not yet cut into
  // words. The rows are all read before the first update, and no trigger fires for the updates
  // because the triggers were dropped above.
  const auto uncut =
      db.query<std::tuple<int64_t, std::string>>("SELECT id, content FROM paper_chunks WHERE tokenized_content = ''");
  for (const auto& [id, content] : uncut) {
    db.execute("UPDATE paper_chunks SET tokenized_content = ?1 WHERE id = ?2", fts_tokenize(content), id);
  }
  // The 'rebuild' command at the end of `kKeywordIndex` indexes every chunk from `paper_chunks`,
  // so the words must be stored by now. The triggers follow it and cover later changes.
  run_step(db, std::string(kKeywordIndex) + kKeywordTriggers, "Failed to create external-content FTS5 table: ");
}

}  // namespace

void apply_library_schema(Connection& db) {
  run_step(db, kPaperTables, "Failed to initialize SQLite schema: ");
  for (const AddedColumn& column : kAddedColumns) ensure_table_column(db, column);
  if (keyword_index_is_current(db)) {
    run_step(db, kKeywordTriggers, "Failed to ensure FTS5 triggers: ");
  } else {
    // On a failure the rollback restores the former index, its triggers and the chunk texts
    // together.
    db.transaction(rebuild_keyword_index);
  }
  run_step(db, kResearchTables, "Failed to create Sprint 3 relational tables: ");
}

}  // namespace orvanta::library
