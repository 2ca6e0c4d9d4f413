// Highlights, notes and bookmarks on the pages of a paper's PDF. Their geometry is the viewer's and is not read here.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

struct PdfAnnotationInput {
  /// Absent or blank for a new annotation.
  std::optional<std::string> id;
  std::string paper_id;
  int32_t page_num = 0;
  std::string kind;
  std::optional<std::string> quote;
  std::optional<std::string> note;
  std::optional<std::string> color;
  std::optional<std::string> rects_json;
};
ORVANTA_RECORD(PdfAnnotationInput, camel_case, id, paper_id, page_num, kind, quote, note, color, rects_json)

struct PdfAnnotationDto {
  std::string id;
  std::string paper_id;
  int32_t page_num = 0;
  std::string kind;
  std::string quote;
  std::string note;
  std::string color;
  std::string rects_json;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};
ORVANTA_RECORD(PdfAnnotationDto, camel_case, id, paper_id, page_num, kind, quote, note, color, rects_json, created_at,
               updated_at)

/// A stored annotation keeps its paper and its creation time, although the reply shows this call's.
PdfAnnotationDto library_upsert_pdf_annotation(LibraryState& library, const PdfAnnotationInput& input);

/// By page, the older first.
std::vector<PdfAnnotationDto> library_list_paper_annotations(LibraryState& library, const std::string& paper_id);

void library_delete_pdf_annotation(LibraryState& library, const std::string& annotation_id);

}  // namespace orvanta::library
