/*
 * Keeps the marks on PDF pages, one row each in pdf_annotations. An upsert builds a complete
 * record, with defaults for what the input leaves out, and gives that same record to the statement
 * and to the caller. Upserts and deletions wait for the library's writer turn, while the listing
 * takes a reader connection.
 */
#include "commands/library/store/annotations.h"

#include "base/crypto.h"
#include "base/text.h"

namespace orvanta::library {
namespace {

constexpr std::string_view kKinds[] = {"highlight", "note", "bookmark"};

// The ten parameters follow the field order of PdfAnnotationDto, so both must change together. The
// update part leaves out ?2 and ?9.
constexpr std::string_view kUpsertAnnotation = R"(
  INSERT INTO pdf_annotations (id, paper_id, page_num, kind, quote, note, color, rects_json, created_at, updated_at)
  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
  ON CONFLICT(id) DO UPDATE SET
    page_num = ?3, kind = ?4, quote = ?5, note = ?6, color = ?7, rects_json = ?8, updated_at = ?10)";

std::string unless_blank(const std::optional<std::string>& text, std::string fallback) {
  return text && !is_blank(*text) ? *text : std::move(fallback);
}

}  // namespace

PdfAnnotationDto library_upsert_pdf_annotation(LibraryState& library, const PdfAnnotationInput& input) {
  const int64_t now = now_unix_secs();
  const PdfAnnotationDto annotation{
      .id = unless_blank(input.id, new_id("ann-")),
      .paper_id = input.paper_id,
      .page_num = std::max(input.page_num, 1),
      .kind = is_one_of(input.kind, kKinds) ? input.kind : "highlight",
      .quote = input.quote.value_or(""),
      .note = input.note.value_or(""),
      .color = unless_blank(input.color, "#ff5500"),
      .rects_json = unless_blank(input.rects_json, "[]"),
      .created_at = now,
      .updated_at = now,
  };
  const Writer writer = library.writer();
  attempt("保存 PDF 批注失败: ", [&] { writer.db->execute(kUpsertAnnotation, annotation); });
  return annotation;
}

std::vector<PdfAnnotationDto> library_list_paper_annotations(LibraryState& library, const std::string& paper_id) {
  return library.reader()->query<PdfAnnotationDto>(
      R"(SELECT id, paper_id, page_num, kind, quote, note, color, rects_json, created_at, updated_at
         FROM pdf_annotations WHERE paper_id = ?1 ORDER BY page_num ASC, created_at ASC)",
      paper_id);
}

// An unknown id deletes no row and raises no error.
void library_delete_pdf_annotation(LibraryState& library, const std::string& annotation_id) {
  const Writer writer = library.writer();
  attempt("删除 PDF 批注失败: ",
          [&] { writer.db->execute("DELETE FROM pdf_annotations WHERE id = ?1", annotation_id); });
}

}  // namespace orvanta::library
