// The inspection of a Word package: it counts what the editor's tree cannot carry through an import and an export
// (native equations, fields, headers and footers, notes, merged cells, comments, drawings and embedded objects) and
// so decides whether a document is complex. Its report is a shared format: the import returns it, and the audit
// takes it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "base/zip.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

struct OoxmlFeatureCounts {
  uint64_t omath = 0;
  uint64_t fields = 0;
  /// References only.
  uint64_t headers_footers = 0;
  uint64_t footnotes_endnotes = 0;
  uint64_t merged_cells = 0;
  uint64_t track_changes = 0;
  uint64_t comments = 0;
  /// Every graphic, pictures included.
  uint64_t drawings = 0;
  uint64_t images = 0;
  uint64_t tables = 0;
  uint64_t paragraphs = 0;
};
ORVANTA_RECORD(OoxmlFeatureCounts, snake_case, omath, fields, headers_footers, footnotes_endnotes, merged_cells,
               track_changes, comments, drawings, images, tables, paragraphs)

struct OoxmlInspection {
  bool ok = true;
  bool is_complex_ooxml = false;
  bool is_protected = false;
  bool has_omath = false;
  uint64_t omath_count = 0;
  bool has_fields = false;
  uint64_t field_count = 0;
  bool has_headers_footers = false;
  uint64_t header_footer_count = 0;
  bool has_footnotes_endnotes = false;
  uint64_t footnote_endnote_count = 0;
  bool has_merged_cells = false;
  uint64_t merged_cell_count = 0;
  bool has_track_changes_or_comments = false;
  uint64_t track_change_count = 0;
  uint64_t comment_count = 0;
  bool has_drawings_or_objects = false;
  /// Graphics that are not pictures.
  uint64_t drawing_count = 0;
  bool has_images = false;
  uint64_t image_count = 0;
  std::vector<std::string> reasons;
  std::vector<std::string> lost_features;
  OoxmlFeatureCounts counts;
  std::optional<std::string> error;
};
ORVANTA_RECORD(OoxmlInspection, snake_case, ok, is_complex_ooxml, is_protected, has_omath, omath_count, has_fields,
               field_count, has_headers_footers, header_footer_count, has_footnotes_endnotes, footnote_endnote_count,
               has_merged_cells, merged_cell_count, has_track_changes_or_comments, track_change_count, comment_count,
               has_drawings_or_objects, drawing_count, has_images, image_count, reasons, lost_features, counts, error)

/// Throws `Error` with the first fault of the package or of its main document.
OoxmlInspection inspect_ooxml(std::string_view bytes);

/// The inspection of an open package, with the main document it parsed for a caller that reads on.
struct InspectedPackage {
  OoxmlInspection report;
  XmlDocument main;
};
InspectedPackage inspect_package(const ZipReader& archive);

}  // namespace orvanta::docx
