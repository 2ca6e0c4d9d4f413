/*
 * Applies the user's changes to one stored paper. library_update_paper_meta() supplies the field
 * changes as a function, and edit_paper() runs it between loading and writing the row, in one
 * write transaction, so no other writer's change is lost in between.
 */
#include "commands/library/store/paper_meta.h"

#include "base/text.h"
#include "commands/paper/identifiers.h"

namespace orvanta::library {
namespace {

// These are the fields that fill_missing_references() passes to the formatter. A field added there
// belongs here too, or its edits would leave old reference texts in place. The tuple holds
// references, so the paper must outlive it.
auto reference_fields(const LibraryPaper& paper) {
  return std::tie(paper.title, paper.authors, paper.year, paper.venue, paper.doi, paper.arxiv_id, paper.source_url,
                  paper.entry_type, paper.volume, paper.issue, paper.pages, paper.publisher);
}

/// What is no DOI is kept as typed.
std::optional<std::string> typed_doi(const std::string& text) {
  const auto doi = paper::normalize_doi(text);
  return doi ? doi : non_blank(text);
}

LibraryPaper edit_paper(LibraryState& library, const std::string& paper_id,
                        const std::function<void(LibraryPaper&)>& edit) {
  return library.write([&](Connection& db) {
    // An unknown id throws here, before anything is written.
    const LibraryPaper stored = load_existing_paper(db, paper_id);
    LibraryPaper paper = stored;
    edit(paper);
    // Clearing is what makes the next step generate, since it fills only blank texts. An edit of
    // tags or notes alone keeps the existing texts.
    if (reference_fields(paper) != reference_fields(stored)) {
      paper.bibtex.clear();
      paper.gbt7714.clear();
    }
    fill_missing_references(paper);
    paper.updated_at = now_unix_secs();
    attempt("更新文献元信息失败: ", [&] { write_paper_row(db, paper); });
    return paper;
  });
}

}  // namespace

LibraryPaper library_update_paper_meta(LibraryState& library, const std::string& paper_id, Edit<std::string> title,
                                       Edit<TextList> authors, Edit<int32_t> year, Edit<bool> clear_year,
                                       Edit<std::string> venue, Edit<std::string> doi, Edit<std::string> arxiv_id,
                                       Edit<std::string> abstract_text, Edit<int32_t> citation_count,
                                       Edit<std::string> source_url, Edit<std::string> entry_type,
                                       Edit<std::string> volume, Edit<std::string> issue, Edit<std::string> pages,
                                       Edit<std::string> publisher, Edit<TextList> tags, Edit<std::string> notes) {
  return edit_paper(library, paper_id, [&](LibraryPaper& paper) {
    // A blank title is ignored, so this edit cannot empty the title.
    paper.title = non_blank(title).value_or(paper.title);
    if (authors) paper.authors = *authors;
    if (year) paper.year = year;
    // An absent year means no change, so removing it takes a flag of its own. It comes second and
    // wins when both are given.
    if (clear_year.value_or(false)) paper.year.reset();
    if (venue) paper.venue = trim(*venue);
    if (doi) paper.doi = typed_doi(*doi);
    // The outer test tells absent from blank: absent changes nothing, while blank empties the
    // field. The optional fields below work the same way.
    if (arxiv_id) paper.arxiv_id = non_blank(arxiv_id);
    if (abstract_text) paper.abstract_text = trim(*abstract_text);
    if (citation_count) paper.citation_count = *citation_count;
    if (source_url) paper.source_url = non_blank(source_url);
    if (entry_type) paper.entry_type = non_blank(entry_type);
    if (volume) paper.volume = non_blank(volume);
    if (issue) paper.issue = non_blank(issue);
    if (pages) paper.pages = non_blank(pages);
    if (publisher) paper.publisher = non_blank(publisher);
    if (tags) paper.tags = *tags;
    if (notes) paper.notes = *notes;
  });
}

}  // namespace orvanta::library
