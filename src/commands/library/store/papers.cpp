/*
 * Stores, loads and deletes papers. An upsert normalises the DOI, chooses an id, loads the row
 * under that id and merges the input into it, then fills in the reference texts and writes the
 * whole row. The tag rule also selects the kind of merge: under complete a stored paper only gains
 * what it lacks, otherwise the input's values take precedence. The functions that take a
 * Connection leave the transaction to their caller, while those that take a LibraryState open it
 * themselves.
 */
#include "commands/library/store/papers.h"

#include "base/crypto.h"
#include "base/text.h"
#include "commands/library/store/pdf_files.h"
#include "commands/library/store/vectors.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/references.h"

namespace orvanta::library {
namespace {

/// In the order of `LibraryPaper`'s fields.
constexpr std::string_view kPaperColumns =
    "id, title, authors_json, year, venue, doi, arxiv_id, abstract_text, citation_count, pdf_path, pdf_url, "
    "source_url, bibtex, gbt7714, tags_json, notes, page_count, is_indexed, created_at, updated_at, entry_type, "
    "volume, issue, pages, publisher";

// A list that is not valid JSON is left alone.
constexpr std::string_view kUnassignFromProjects = R"(
  UPDATE research_projects
  SET assigned_paper_ids_json = (
    SELECT json_group_array(value) FROM json_each(assigned_paper_ids_json) WHERE value <> ?1
  )
  WHERE EXISTS (
    SELECT 1 FROM json_each(CASE WHEN json_valid(assigned_paper_ids_json) THEN assigned_paper_ids_json ELSE '[]' END)
    WHERE value = ?1
  ))";

/// Not INSERT OR REPLACE, which would delete the old row and with it the paper's chunks, links and annotations.
std::string write_paper_sql() {
  // Builds one placeholder per column and, for all but the id, an assignment such as "title =
  // excluded.title". That covers created_at as well, so callers must pass a complete record,
  // usually the loaded row with its changes.
  TextList parameters;
  TextList assignments;
  for (const std::string_view column : split(kPaperColumns, ", ")) {
    parameters.push_back("?");
    if (column != "id") assignments.push_back(fmt::format("{0} = excluded.{0}", column));
  }
  return fmt::format("INSERT INTO papers ({}) VALUES ({}) ON CONFLICT(id) DO UPDATE SET {}", kPaperColumns,
                     join(parameters, ", "), join(assignments, ", "));
}

/// The paper that is named after this identifier, else the oldest that came without one and was given it later.
std::string id_for_identifier(Connection& db, const LibraryPaperInput& input, std::string_view column,
                              std::string_view prefix, const std::string& identifier) {
  const std::string id = std::string(prefix) + identifier;
  // A PDF that comes with the input must not displace the one that the user imported and annotated.
  if (input.pdf_path) return id;
  // "id <> ?1" is 0 for the paper named after the identifier and 1 for others, so that paper sorts
  // first. A column name cannot be a bound parameter and is formatted in; the callers pass fixed
  // names.
  const auto sql = fmt::format(
      "SELECT id FROM papers WHERE id = ?1 OR ({} = ?2 AND id LIKE 'lib:%') ORDER BY id <> ?1, created_at", column);
  // When nothing is found, the identifier names a new paper.
  return db.query_first<std::string>(sql, id, identifier).value_or(id);
}

// The first that applies decides: the given id, the DOI, the arXiv id. With none of them the id is
// random, so two such inputs become two papers.
std::string choose_id(Connection& db, const LibraryPaperInput& input, const std::optional<std::string>& doi) {
  if (const auto id = non_blank(input.id)) return *id;
  if (doi) return id_for_identifier(db, input, "doi", "doi:", *doi);
  if (const auto arxiv_id = non_blank(input.arxiv_id)) {
    return id_for_identifier(db, input, "arxiv_id", "arxiv:", *arxiv_id);
  }
  return "lib:" + uuid_v4();
}

template <class Field, class Value>
void take_if_given(Field& field, const std::optional<Value>& value) {
  if (value) field = *value;
}

/// Applies `merge` to each optional field and its value in the input; blank texts count as absent.
template <class Merge>
void merge_optional_fields(LibraryPaper& paper, const LibraryPaperInput& input, const Merge& merge) {
  merge(paper.year, input.year);
  merge(paper.pdf_path, input.pdf_path);
  merge(paper.source_url, input.source_url);
  merge(paper.pdf_url, non_blank(input.pdf_url));
  merge(paper.entry_type, non_blank(input.entry_type));
  merge(paper.volume, non_blank(input.volume));
  merge(paper.issue, non_blank(input.issue));
  merge(paper.pages, non_blank(input.pages));
  merge(paper.publisher, non_blank(input.publisher));
}

/// The longer abstract and the larger citation count win, whoever brings them.
void merge_abstract_and_citations(LibraryPaper& paper, const LibraryPaperInput& input) {
  // Lengths are compared in characters, and at equal length the stored abstract stays.
  std::string abstract_text = non_blank(input.abstract_text).value_or("");
  if (char_count(abstract_text) > char_count(paper.abstract_text)) paper.abstract_text = std::move(abstract_text);
  // An absent count is taken as 0 and so cannot lower the stored one: 12 stays 12 whether the
  // input says 5 or nothing.
  paper.citation_count = std::max(paper.citation_count, input.citation_count.value_or(0));
}

void merge_metadata(LibraryPaper& paper, const LibraryPaperInput& input) {
  // Title and authors have no absent state in the input, so they replace the stored ones without a
  // test.
  paper.title = trim(input.title);
  paper.authors = input.authors;
  take_if_given(paper.arxiv_id, input.arxiv_id);
  take_if_given(paper.notes, input.notes);
  take_if_given(paper.venue, non_blank(input.venue));
  merge_optional_fields(paper, input, [](auto& field, const auto& value) { take_if_given(field, value); });
  merge_abstract_and_citations(paper, input);
}

/// An import fills what the stored paper lacks and never replaces what it has.
void complete_stored(LibraryPaper& paper, const LibraryPaperInput& input, const std::optional<std::string>& doi) {
  // This works for optional fields. The plain strings and lists around it have no absent state, so
  // there an empty value counts as missing.
  const auto fill_if_missing = [](auto& field, const auto& value) {
    if (!field && value) field = *value;
  };
  if (is_blank(paper.title)) paper.title = trim(input.title);
  if (paper.authors.empty()) paper.authors = input.authors;
  if (paper.venue.empty()) take_if_given(paper.venue, non_blank(input.venue));
  if (paper.notes.empty()) take_if_given(paper.notes, input.notes);
  // The import's own reference texts go in here, before the caller generates whatever is still
  // blank.
  if (is_blank(paper.bibtex)) paper.bibtex = non_blank(input.bibtex).value_or("");
  if (is_blank(paper.gbt7714)) paper.gbt7714 = non_blank(input.gbt7714).value_or("");
  fill_if_missing(paper.doi, doi);
  fill_if_missing(paper.arxiv_id, non_blank(input.arxiv_id));
  merge_optional_fields(paper, input, fill_if_missing);
  merge_abstract_and_citations(paper, input);
}

void merge_tags(TextList& stored, const TextList& given, TagRule rule) {
  // With nothing stored, the given list is taken over whole under any rule; this is how a new
  // paper gets its tags.
  if (rule == TagRule::replace || stored.empty()) {
    stored = given;
    return;
  }
  // Stored [a, b] and given [b, c] become [a, b, c]. The test looks at the growing list, so a tag
  // given twice is added once.
  for (const std::string& tag : given) {
    if (!is_one_of(tag, stored)) stored.push_back(tag);
  }
}

}  // namespace

std::optional<LibraryPaper> load_paper_by_id(Connection& db, const std::string& id) {
  static const std::string sql = fmt::format("SELECT {} FROM papers WHERE id = ?1", kPaperColumns);
  return db.query_first<LibraryPaper>(sql, id);
}

// For callers that cannot go on without the paper: an unknown id raises an error instead of giving
// an empty result.
LibraryPaper load_existing_paper(Connection& db, const std::string& id) {
  auto paper = load_paper_by_id(db, id);
  if (!paper) fail("文献不存在: {}", id);
  return std::move(*paper);
}

void write_paper_row(Connection& db, const LibraryPaper& paper) {
  static const std::string sql = write_paper_sql();
  // The record's fields are bound in their declared order, which must stay that of kPaperColumns.
  db.execute(sql, paper);
}

void fill_missing_references(LibraryPaper& paper) {
  // With both texts present there is nothing to generate. If just one is blank, the other survives
  // the step below, so a text that the user or an import supplied is not overwritten. To force a
  // new text, a caller clears it first.
  if (!is_blank(paper.bibtex) && !is_blank(paper.gbt7714)) return;
  const auto generated = paper::format_paper_references({
      .title = paper.title,
      .authors = paper.authors,
      .year = paper.year,
      .venue = paper.venue,
      .doi = paper.doi,
      .arxiv_id = paper.arxiv_id,
      .url = paper.source_url,
      .entry_type = paper.entry_type,
      .volume = paper.volume,
      .issue = paper.issue,
      .pages = paper.pages,
      .publisher = paper.publisher,
  });
  if (is_blank(paper.bibtex)) paper.bibtex = generated.bibtex;
  if (is_blank(paper.gbt7714)) paper.gbt7714 = generated.gbt7714;
}

namespace {

/// Writes nothing when the import brings nothing new, so that importing a file again leaves the library as it was.
LibraryPaper add_to_stored_paper(Connection& db, const LibraryPaper& stored, const LibraryPaperInput& input,
                                 const std::optional<std::string>& doi) {
  LibraryPaper paper = stored;
  complete_stored(paper, input, doi);
  if (input.tags) merge_tags(paper.tags, *input.tags, TagRule::add);
  fill_missing_references(paper);
  // Compared before the new time is set, because a changed updated_at would make the two differ at
  // each import. Comparing them as JSON spares a field-by-field list here.
  if (Json(paper) == Json(stored)) return paper;
  paper.updated_at = now_unix_secs();
  attempt("Failed to upsert paper: ", [&] { write_paper_row(db, paper); });
  return paper;
}

}  // namespace

LibraryPaper upsert_paper_row(Connection& db, const LibraryPaperInput& input, TagRule tag_rule) {
  const int64_t now = now_unix_secs();
  const auto doi = paper::normalize_doi(input.doi.value_or(""));
  const std::string id = choose_id(db, input, doi);
  auto stored = load_paper_by_id(db, id);
  // Complete applies to a paper that is already stored; a new one takes the same path as under the
  // other rules.
  if (stored && tag_rule == TagRule::complete) return add_to_stored_paper(db, *stored, input, doi);
  // A stored paper keeps its id and creation time. The fallback sets what a new one needs at the
  // start, and the merge adds the rest.
  LibraryPaper paper = std::move(stored).value_or(
      LibraryPaper{.id = id, .citation_count = input.citation_count.value_or(0), .created_at = now});

  // Text that did not normalise to a DOI leaves the stored DOI as it was.
  take_if_given(paper.doi, doi);
  merge_metadata(paper, input);
  if (input.tags) merge_tags(paper.tags, *input.tags, tag_rule);
  // The stored reference texts are dropped on purpose: the merge may have changed title, authors
  // or year, so they are generated anew unless the input brings its own.
  paper.bibtex = non_blank(input.bibtex).value_or("");
  paper.gbt7714 = non_blank(input.gbt7714).value_or("");
  fill_missing_references(paper);
  paper.updated_at = now;

  attempt("Failed to upsert paper: ", [&] { write_paper_row(db, paper); });
  return paper;
}

std::vector<LibraryPaper> query_library_papers(LibraryState& library) {
  // Rows with equal times keep the order in which the query returned them, since the sort is
  // stable.
  auto papers = library.reader()->query<LibraryPaper>(fmt::format("SELECT {} FROM papers", kPaperColumns));
  // The engine would copy every row through its sorter, and a large library through a temporary file.
  std::ranges::stable_sort(papers, std::greater{}, &LibraryPaper::updated_at);
  return papers;
}

// The input's tags, when given, replace the stored ones; save_library_paper() adds to them
// instead.
LibraryPaper library_upsert_paper(LibraryState& library, const LibraryPaperInput& paper) {
  return library.write([&](Connection& db) { return upsert_paper_row(db, paper, TagRule::replace); });
}

LibraryPaper save_library_paper(LibraryState& library, const LibraryPaperInput& paper) {
  return library.write([&](Connection& db) { return upsert_paper_row(db, paper, TagRule::add); });
}

void library_delete_paper(LibraryState& library, const std::string& paper_id) {
  // The writer turn is held past the commit until the file is gone, so that no other write can
  // store the paper again in between.
  const Writer writer = library.writer();
  const auto deleted = writer.db->transaction([&](Connection& db) {
    // Loaded before the row is deleted, because its PDF path is needed afterwards. For an unknown
    // id this is empty, and the deletions below still run.
    auto paper = load_paper_by_id(db, paper_id);
    delete_paper_chunks(db, paper_id);
    db.execute("DELETE FROM paper_collections WHERE paper_id = ?1", paper_id);
    db.execute("DELETE FROM pdf_annotations WHERE paper_id = ?1", paper_id);
    db.execute(kUnassignFromProjects, paper_id);
    db.execute("DELETE FROM papers WHERE id = ?1", paper_id);
    return paper;
  });
  // The file goes after the commit. Removed earlier, it would be lost even if the transaction
  // rolled back and the paper stayed.
  if (deleted && deleted->pdf_path) remove_stored_pdf(*deleted->pdf_path);
}

}  // namespace orvanta::library
