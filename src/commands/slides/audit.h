// The quality rules of a render: how much of a rendered slide carries ink, which findings block the export and which
// only advise, each slide's score, the style audits over the whole deck, and the deck's score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/record.h"
#include "commands/slides/scan.h"

namespace orvanta::slides {

struct Coverage {
  double ratio = 0;
  uint32_t bottom_void_px = 0;
};

/// Straight RGBA, rows top to bottom; the background is the pixel at (4, 4).
Coverage measure_coverage(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

struct SlideAudit {
  uint32_t score = 0;
  double content_coverage_ratio = 0;
  uint32_t bottom_dead_void_px = 0;
  bool has_real_image = false;
  uint64_t real_image_count = 0;
  uint64_t formula_count = 0;
  std::vector<std::string> blocking_issues;
  std::vector<std::string> warnings;
};
ORVANTA_RECORD(SlideAudit, snake_case, score, content_coverage_ratio, bottom_dead_void_px, has_real_image,
               real_image_count, formula_count, blocking_issues, warnings)

struct SlideFacts {
  uint64_t number = 0;
  uint64_t total = 0;
  bool roundtrip = false;
  const SlideSvgScan* scan = nullptr;
  Coverage coverage;
  std::vector<std::string> geometry_findings;
  std::vector<std::string> checker_errors;
  std::vector<std::string> checker_warnings;

  bool cover() const { return number == 1; }
  bool last() const { return total >= 3 && number == total; }
};

SlideAudit audit_slide(const SlideFacts& facts);

struct DeckSlideInfo {
  std::string layout_signature;
  std::vector<std::string> big_numbers;
  uint64_t number = 0;
  bool rich_visual = false;
  bool dark_background = false;
};

struct DeckAudit {
  std::vector<std::string> blocking_issues;
  std::vector<std::string> warnings;
  uint32_t penalty = 0;
  bool flat_design = false;
};

DeckAudit audit_deck(const std::vector<DeckSlideInfo>& slides, uint64_t total, bool roundtrip);

/// The sum of the rendered slides' scores over their count, less the deck's points, at most 82 for a flat deck.
uint32_t deck_score(const std::vector<uint32_t>& slide_scores, const DeckAudit& deck);

/// "P03".
std::string slide_label(uint64_t number);

}  // namespace orvanta::slides
