/*
 * Brings a PDF in by one route: obtain it from disk or network, store it as a file of the library,
 * then write the database record that points at it. The file comes first, so keep_pdf_if_used
 * watches over the time between and removes it when the record fails or ends up pointing
 * elsewhere. New papers go through save_with_pdf and papers already stored through set_paper_pdf,
 * which deletes a replaced file only once its transaction is done.
 */
#include "commands/library/import/pdf_import.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/external_path.h"
#include "commands/library/import/pdf_download.h"
#include "commands/library/store/pdf_files.h"
#include "commands/library/store/vectors.h"

namespace orvanta::library {
namespace {

constexpr std::string_view kPdfSignature = "%PDF-";

/// A file from the disk that the user chose in a dialog, or that lies in a folder the library may read, and that is a
/// PDF: anything else the page names, such as a key or the core's environment, is no business of the library.
Path authorize_pdf_source(App& app, const fs::ProjectState& project, const Path& source_path) {
  // The checks below and the later copy use the path that authorization returned, while messages
  // name the path as it was given.
  const Path file = fs::authorize_external_path(source_path, fs::authorized_roots(project), app.fs_scope());
  if (!is_file(file)) fail("PDF 文件不存在: {}", source_path);
  const std::string start = attempt("复制 PDF 失败: ", [&] { return read_bytes(file, kPdfSignature.size()); });
  // A file of fewer than five bytes fails here too, since what was read cannot equal the
  // signature.
  if (start != kPdfSignature) fail("不是有效的 PDF 文件（缺少 %PDF- 文件头）: {}", source_path);
  return file;
}

// "deep_learning-2020.pdf" gives "deep learning 2020".
std::string title_from_file_name(const Path& file) {
  return replace_all(replace_all(file.stem().native(), "_", " "), "-", " ");
}

// Leaves pdf_path unset, which save_with_pdf fills in once a file is stored. The source becomes
// the only tag.
LibraryPaperInput input_from_search_result(const paper::NerithPaper& found) {
  return {
      .id = found.id,
      .title = found.title,
      .authors = found.authors,
      .year = found.year,
      .venue = found.venue,
      .doi = found.doi,
      .arxiv_id = found.arxiv_id,
      .abstract_text = found.abstract_text,
      .citation_count = found.citation_count,
      .pdf_url = found.pdf_url,
      .source_url = found.url,
      .bibtex = found.bibtex,
      .gbt7714 = found.gbt7714,
      .tags = TextList{found.source},
      .entry_type = found.entry_type,
      .volume = found.volume,
      .issue = found.issue,
      .pages = found.pages,
      .publisher = found.publisher,
  };
}

/// Runs `save`, which returns the paper, and removes the newly stored `file` unless the paper then points at it.
template <class Save>
LibraryPaper keep_pdf_if_used(const Path& file, const Save& save) {
  // Set up before save runs, so that an exception from it removes the file as well.
  ScopeExit discard([&] { remove_stored_pdf(file); });
  LibraryPaper paper = save();
  if (paper.pdf_path == file.native()) discard.dismiss();
  return paper;
}

LibraryPaper save_with_pdf(LibraryState& library, LibraryPaperInput input, const Path& file) {
  // Must be set before saving, because keep_pdf_if_used compares the saved path with this file.
  input.pdf_path = file;
  return keep_pdf_if_used(file, [&] { return save_library_paper(library, input); });
}

/// Points the paper at `file` and drops what belonged to its old PDF. A download never replaces a stored PDF.
LibraryPaper set_paper_pdf(LibraryState& library, const std::string& paper_id, const Path& file,
                           const std::optional<std::string>& downloaded_from) {
  const Writer writer = library.writer();
  std::optional<std::string> old_file;
  const LibraryPaper updated = writer.db->transaction([&](Connection& db) {
    // Read inside the transaction, so that the test for a present PDF and the update work on the
    // same record.
    LibraryPaper paper = load_existing_paper(db, paper_id);
    // Leaves old_file empty, so the PDF in place is not deleted; the caller sees a different path
    // and discards the download.
    if (downloaded_from && paper.pdf_path) return paper;
    old_file = paper.pdf_path;
    // The chunks go in the same transaction that resets is_indexed and page_count, so the record
    // does not claim an index of text from the old PDF.
    delete_paper_chunks(db, paper_id);
    attempt("绑定 PDF 路径失败: ", [&] {
      // COALESCE keeps an address the paper already has. For a file from disk ?3 is null, so the
      // column stays as it was.
      db.execute(R"(UPDATE papers SET pdf_path = ?1, is_indexed = 0, page_count = 0, updated_at = ?2,
                    pdf_url = COALESCE(pdf_url, ?3) WHERE id = ?4)",
                 file.native(), now_unix_secs(), downloaded_from, paper_id);
    });
    // Loaded again so that the result carries the new path, which keep_pdf_if_used looks for.
    return load_existing_paper(db, paper_id);
  });
  // Waits until the transaction has succeeded; deleted earlier, the file would be gone while a
  // rolled-back record still pointed at it.
  if (old_file) remove_stored_pdf(*old_file);
  return updated;
}

}  // namespace

LibraryPaper library_import_pdf(App& app, LibraryState& library, fs::ProjectState& project, const Path& source_path,
                                const std::optional<std::string>& title_hint) {
  library.open();
  if (!is_file(source_path)) fail("PDF 文件不存在: {}", source_path);
  const Path source = authorize_pdf_source(app, project, source_path);
  const std::string title = non_blank(title_hint).value_or(title_from_file_name(source_path));
  // The copy is made before save_with_pdf is entered, so a failed copy leaves no record.
  return save_with_pdf(library, {.title = title, .venue = "本地 PDF", .tags = TextList{"本地PDF"}},
                       store_pdf_copy(source));
}

LibraryPaper library_attach_pdf(App& app, LibraryState& library, fs::ProjectState& project, const std::string& paper_id,
                                const Path& source_path) {
  if (!path_exists(source_path)) fail("PDF 文件不存在: {}", source_path);
  const Path file = store_pdf_copy(authorize_pdf_source(app, project, source_path));
  // The empty last argument marks a file from disk, which lets set_paper_pdf replace a PDF that is
  // present.
  return keep_pdf_if_used(file, [&] { return set_paper_pdf(library, paper_id, file, std::nullopt); });
}

LibraryPaper library_download_and_add_pdf(LibraryState& library, const paper::NerithPaper& paper) {
  const Path folder = library_paths().pdfs;
  // Done before the download, so that a folder that cannot be created fails without any network
  // traffic.
  attempt("Failed to create PDF dir: ", [&] { create_dirs(folder); });
  const LibraryPaperInput input = input_from_search_result(paper);
  const auto url = non_blank(paper.pdf_url);
  if (!url) return save_library_paper(library, input);
  return save_with_pdf(library, input, store_pdf_bytes(download_pdf_guarded(*url)));
}

LibraryPaper library_download_pdf_for_paper(LibraryState& library, const std::string& paper_id,
                                            const std::string& pdf_url) {
  const std::string pdf = download_pdf_guarded(pdf_url);
  create_dirs(library_paths().pdfs);
  const Path file = store_pdf_bytes(pdf);
  // Passing the address marks the file as downloaded, and set_paper_pdf then leaves a present PDF
  // alone.
  return keep_pdf_if_used(file, [&] { return set_paper_pdf(library, paper_id, file, pdf_url); });
}

}  // namespace orvanta::library
