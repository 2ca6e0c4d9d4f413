// The library's papers. Each comes in through `upsert_paper_row`, which names it after its DOI or arXiv id where it has
// one, so that the same work arriving twice is merged into one record.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

/// A stored paper. It shares its bibliographic fields with a search result, `paper::NerithPaper`, and adds what the
/// library keeps of its own: the file, tags, notes, page count, index state and times.
struct LibraryPaper {
  std::string id;
  std::string title;
  std::vector<std::string> authors;
  std::optional<int32_t> year;
  std::string venue;
  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
  std::string abstract_text;
  int32_t citation_count = 0;
  std::optional<std::string> pdf_path;
  std::optional<std::string> pdf_url;
  std::optional<std::string> source_url;
  std::string bibtex;
  std::string gbt7714;
  std::vector<std::string> tags;
  std::string notes;
  int32_t page_count = 0;
  bool is_indexed = false;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  std::optional<std::string> entry_type;
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> pages;
  std::optional<std::string> publisher;
};
ORVANTA_RECORD(LibraryPaper, snake_case, id, title, authors, year, venue, doi, arxiv_id, abstract_text, citation_count,
               pdf_path, pdf_url, source_url, bibtex, gbt7714, tags, notes, page_count, is_indexed, created_at,
               updated_at, entry_type, volume, issue, pages, publisher)

/// What is absent leaves a stored value as it is.
struct LibraryPaperInput {
  std::optional<std::string> id;
  std::string title;
  std::vector<std::string> authors;
  std::optional<int32_t> year;
  std::optional<std::string> venue;
  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
  std::optional<std::string> abstract_text;
  std::optional<int32_t> citation_count;
  std::optional<std::string> pdf_path;
  std::optional<std::string> pdf_url;
  std::optional<std::string> source_url;
  std::optional<std::string> bibtex;
  std::optional<std::string> gbt7714;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::string> notes;
  std::optional<std::string> entry_type;
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> pages;
  std::optional<std::string> publisher;
};
ORVANTA_RECORD(LibraryPaperInput, snake_case, id, title, authors, year, venue, doi, arxiv_id, abstract_text,
               citation_count, pdf_path, pdf_url, source_url, bibtex, gbt7714, tags, notes, entry_type, volume, issue,
               pages, publisher)

/// The user's own list replaces the stored tags; a download or a sync only adds to them. An import of a file
/// (`complete`) adds tags too, and otherwise only fills what the stored paper lacks: what it holds already, the user's
/// edits among it, stays as it is.
enum class TagRule { replace, add, complete };

/// Every paper, the most recently changed first.
std::vector<LibraryPaper> query_library_papers(LibraryState& library);

LibraryPaper library_upsert_paper(LibraryState& library, const LibraryPaperInput& paper);

/// For a paper from an import or a download.
LibraryPaper save_library_paper(LibraryState& library, const LibraryPaperInput& paper);

/// Removes the paper from every table and project, and then its stored PDF. An unknown id is no error.
void library_delete_paper(LibraryState& library, const std::string& paper_id);

std::optional<LibraryPaper> load_paper_by_id(Connection& db, const std::string& id);

/// Fails for an unknown id.
LibraryPaper load_existing_paper(Connection& db, const std::string& id);

/// Creates the paper or merges `input` into it. Needs a transaction.
LibraryPaper upsert_paper_row(Connection& db, const LibraryPaperInput& input, TagRule tag_rule);

/// Writes the record as it is.
void write_paper_row(Connection& db, const LibraryPaper& paper);

/// Generates whichever of the BibTeX entry and the GB/T 7714 reference is blank.
void fill_missing_references(LibraryPaper& paper);

}  // namespace orvanta::library
