// The static facts of one slide's SVG, read in one pass without building a tree: pictures that are missing or online,
// mathematics left as plain text, formulas and native charts, and the patterns the deck's style checks look at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"

namespace orvanta::slides {

struct SlideSvgScan {
  std::vector<std::string> broken_images;
  std::vector<std::string> remote_images;
  std::vector<std::string> raw_math;
  std::vector<std::string> kpi_numbers;
  std::vector<std::string> complex_inline_formulas;
  std::string layout_signature = "img0|tbl0|eq0|craft0|cards0";
  uint64_t real_image_count = 0;
  uint64_t formula_count = 0;
  uint64_t native_chart_table_count = 0;
  uint64_t plain_chart_table_count = 0;
  uint64_t longest_text_stack = 0;
  uint64_t thin_bar_count = 0;
  uint64_t serif_title_count = 0;
  uint64_t vector_shape_count = 0;
  bool dark_background = false;
  bool crafted_visuals = false;
};

/// Relative picture references are looked up beside the slide, or in `fallback_dir` for a slide path without a folder.
/// Never fails: a document broken half way gives what was read before the fault.
SlideSvgScan scan_slide_svg(std::string_view svg_text, const Path& slide_path, const Path& fallback_dir);

/// The five predefined entities, "&amp;" last.
std::string decode_basic_entities(std::string_view text);
/// "12px", "12pt" and "12" alike; no other unit.
std::optional<double> parse_plain_length(std::string_view text);
bool is_dark_hex_color(std::string_view text);
/// Trimmed, without repeats, at most eight.
void push_unique_finding(std::vector<std::string>& findings, std::string_view finding);
bool is_greek_math_letter(char32_t c);

}  // namespace orvanta::slides
