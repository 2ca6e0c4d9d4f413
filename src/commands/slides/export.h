// The deck to an editable PowerPoint file, behind three gates: the last render's findings, a static check of every
// slide, and the converter's final check; and a PowerPoint file back into a deck that exports in round-trip mode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "shell/app.h"

namespace orvanta::slides {

struct PptExportResult {
  std::string status = "ok";
  std::string deck_dir;
  std::optional<std::string> output_path;
  uint64_t slide_count = 0;
  uint64_t size_bytes = 0;
  uint64_t omml_equation_count = 0;
  uint64_t media_count = 0;
  bool used_roundtrip = false;
  std::optional<uint64_t> blocking_count;
  std::optional<std::vector<std::string>> flagged_blocking_slides;
  std::string summary;
};
ORVANTA_RECORD(PptExportResult, snake_case, status, deck_dir, (output_path, omit_empty), slide_count, size_bytes,
               omml_equation_count, media_count, used_roundtrip, (blocking_count, omit_empty),
               (flagged_blocking_slides, omit_empty), summary)

struct ExportOptions {
  std::optional<std::string> output_name;
  std::optional<std::string> template_path;
  std::optional<std::string> lang;
  std::optional<bool> native_charts_and_tables;
  bool force = false;
};

PptExportResult ppt_export_pptx(App& app, const Path& workspace, std::string_view deck_dir,
                                const ExportOptions& options);

/// The same with the converter folder given, as the export is tried against converters that misbehave.
PptExportResult export_with_converter(App& app, const Path& workspace, std::string_view deck_dir,
                                      const ExportOptions& options, const Path& skill);

/// The file name of the export, without ".pptx": the name given, else the deck's title, else "deck".
std::string export_name(const std::optional<std::string>& given, const Path& deck);

struct PptImportResult {
  std::string status = "ok";
  std::string deck_dir;
  std::string template_path;
  uint64_t imported_slides = 0;
  std::string svg_dir;
  bool roundtrip_ready = false;
  std::string summary;
};
ORVANTA_RECORD(PptImportResult, snake_case, status, deck_dir, template_path, imported_slides, svg_dir, roundtrip_ready,
               summary)

PptImportResult ppt_import_template(App& app, const Path& workspace, std::string_view deck_dir,
                                    std::string_view template_path);

}  // namespace orvanta::slides
