// The deck as one PDF drawn from its pages: one page a visible slide, at the slide's size in points (a 1280 × 720
// slide makes the 13.33 × 7.5 inch page of a wide-screen presentation), its text live and its fonts embedded.
#pragma once

#include <string>

#include "base/record.h"
#include "shell/app.h"

namespace orvanta::slides {

struct PdfExportResult {
  std::string status = "ok";
  std::string deck_dir;
  std::string output_path;
  uint64_t slide_count = 0;
  uint64_t size_bytes = 0;
  std::string summary;
};
ORVANTA_RECORD(PdfExportResult, snake_case, status, deck_dir, output_path, slide_count, size_bytes, summary)

/// Writes output/<name>.pdf in the deck, beside the PowerPoint file of the same name.
PdfExportResult ppt_export_pdf(App& app, const Path& workspace, std::string_view deck_dir);

}  // namespace orvanta::slides
