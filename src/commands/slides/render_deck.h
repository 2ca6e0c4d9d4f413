// The render step of a deck: every chosen slide drawn to preview/, audited and scored, the deck audited as a whole,
// a contact sheet composed, and the deck's blocking findings recorded for the export gate.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "commands/slides/audit.h"
#include "commands/svg/fonts.h"
#include "shell/app.h"

namespace orvanta::slides {

struct RenderQuality {
  uint32_t average_score = 0;
  uint64_t blocking_count = 0;
  uint64_t warning_count = 0;
  uint64_t real_image_slide_count = 0;
  uint64_t formula_count = 0;
  std::vector<std::string> deck_blocking_issues;
  std::vector<std::string> deck_warnings;
};
ORVANTA_RECORD(RenderQuality, snake_case, average_score, blocking_count, warning_count, real_image_slide_count,
               formula_count, deck_blocking_issues, deck_warnings)

struct RenderedSlide {
  uint64_t slide_index = 0;
  std::string label;
  std::string source_path;
  std::string png_path;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> broken_images;
  std::vector<std::string> ppt_master_errors;
  std::vector<std::string> ppt_master_warnings;
  SlideAudit audit;
};
ORVANTA_RECORD(RenderedSlide, snake_case, slide_index, label, source_path, png_path, width, height, broken_images,
               ppt_master_errors, ppt_master_warnings, audit)

struct RenderReport {
  std::string status = "ok";
  std::string deck_dir;
  std::string svg_source_dir;
  uint64_t total_slides = 0;
  std::optional<std::string> contact_sheet_path;
  RenderQuality quality;
  std::vector<std::string> flagged_blocking_slides;
  std::string summary;
  std::string hint;
  std::vector<RenderedSlide> rendered;
};
ORVANTA_RECORD(RenderReport, snake_case, status, deck_dir, svg_source_dir, total_slides,
               (contact_sheet_path, omit_empty), quality, flagged_blocking_slides, summary, hint, rendered)

/// Selects by number ("3"), two-digit number ("03"), file name, "folder/name", or part of the file name.
std::vector<size_t> select_slides(const std::vector<Path>& slides,
                                  const std::optional<std::vector<std::string>>& selectors);

/// The installed fonts with the deck's own in assets/fonts and the user's in the data folder.
std::shared_ptr<const svg::FontSet> load_deck_font_database(const Path& deck);

RenderReport ppt_render_slides(App& app, const Path& workspace, std::string_view deck_dir,
                               const std::optional<std::vector<std::string>>& selectors);

}  // namespace orvanta::slides
